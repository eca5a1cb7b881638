// kdga producers: where the tool looks for producers, what it found and which one it uses.
#include <iostream>

#include "Commands.h"
#include "Json.h"
#include "ProducerDiscovery.h"
#include "ToolError.h"

namespace kdga {
namespace {

void PrintSearch(const ProducerSearch& search, const ProducerChoice* choice) {
  if (search.variableValue) {
    std::cout << search.variableName << '=' << *search.variableValue << '\n';
    for (const auto& entry : search.searchPath) {
      std::cout << "  " << entry.directory << (entry.exists ? "" : "  (not found)") << '\n';
      for (const auto& producer : entry.producers) std::cout << "    " << producer << '\n';
    }
  } else {
    std::cout << search.variableName << " is not set\n";
  }
  if (!search.installed.directory.empty()) {
    std::cout << "installed producer folder\n  " << search.installed.directory
              << (search.installed.exists ? "" : "  (not found)") << '\n';
    for (const auto& producer : search.installed.producers) std::cout << "    " << producer << '\n';
  }
  std::cout << "bundled simulated producer\n";
  if (search.bundled) {
    std::cout << "  " << *search.bundled << '\n';
  } else {
    std::cout << "  (missing; looked in:";
    for (const auto& location : search.bundledLocations) std::cout << ' ' << location;
    std::cout << ")\n";
  }
  if (choice) std::cout << "using " << choice->path << "  (" << choice->reason << ")\n";
}

void WriteSearchJson(const ProducerSearch& search, const ProducerChoice* choice) {
  JsonWriter json(std::cout);
  json.BeginObject().Member("variable", search.variableName).Key("value");
  search.variableValue ? json.String(*search.variableValue) : json.Null();
  json.Key("searchPath").BeginArray();
  for (const auto& entry : search.searchPath) {
    json.BeginObject().Member("directory", entry.directory).Member("exists", entry.exists);
    json.Key("producers").BeginArray();
    for (const auto& producer : entry.producers) json.String(producer);
    json.EndArray().EndObject();
  }
  json.EndArray().Key("installed");
  json.BeginObject()
      .Member("directory", search.installed.directory)
      .Member("exists", search.installed.exists);
  json.Key("producers").BeginArray();
  for (const auto& producer : search.installed.producers) json.String(producer);
  json.EndArray().EndObject().Key("bundled");
  search.bundled ? json.String(*search.bundled) : json.Null();
  json.Key("chosen");
  if (choice) {
    json.BeginObject().Member("path", choice->path).Member("reason", choice->reason).EndObject();
  } else {
    json.Null();
  }
  json.EndObject();
}

}  // namespace

int RunProducers(const CommonOptions& common, const ProducersOptions& options) {
  ProducerSearch search = SearchProducers();
  std::optional<ProducerChoice> choice;
  std::optional<ToolError> failure;
  try {
    choice = ChooseProducer(common.producer, search, common.device);
  } catch (const ToolError& error) {
    if (options.chosenOnly) throw;
    failure = error;
  }
  if (options.chosenOnly) {
    std::cout << choice->path << '\n';
  } else if (options.json) {
    WriteSearchJson(search, choice ? &*choice : nullptr);
  } else {
    PrintSearch(search, choice ? &*choice : nullptr);
  }
  // After the search is shown, say why none is used.
  if (failure) throw *failure;
  return kExitOk;
}

}  // namespace kdga

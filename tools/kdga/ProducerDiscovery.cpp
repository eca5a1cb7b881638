#include "ProducerDiscovery.h"

#include <filesystem>
#include <system_error>

#include "ToolError.h"

namespace kdga {

ProducerChoice ChooseProducer(const std::optional<std::string>& explicitPath,
                              const ProducerSearch& search) {
  if (explicitPath) {
    // The loader searches its library path for a bare name; a file here is meant.
    std::error_code error;
    bool local = explicitPath->find('/') == std::string::npos &&
                 std::filesystem::exists(*explicitPath, error);
    return {local ? "./" + *explicitPath : *explicitPath, "--producer"};
  }
  if (search.variableValue) {
    for (const auto& entry : search.searchPath) {
      if (!entry.producers.empty()) return {entry.producers.front(), search.variableName};
    }
  }
  if (search.bundled) return {*search.bundled, "bundled"};
  throw ToolError("no producer found: name one with --producer PATH or set " + search.variableName +
                  " (the bundled simulated producer is missing)");
}

}  // namespace kdga

/*
 * Turns a parser exception into one line for the user. UsageErrorMessage first finds the command
 * the parser had entered, then looks for a word it could not place and compares that with the
 * known options or commands; other errors keep the parser's own text plus a pointer to the right
 * help. CheckWholeCount stands apart: it runs during parsing, and an empty result means the text
 * is accepted.
 */
#include "UsageErrors.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "NameSuggestions.h"
#include "Text.h"

namespace kdga {
namespace {

const CLI::App* ParsedCommand(const CLI::App& app) {
  // An empty filter yields the defined subcommands, parsed or not, so the parsed one has to be
  // picked out.
  for (const auto* command : app.get_subcommands({})) {
    if (command->parsed()) return command;
  }
  return nullptr;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const auto* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const auto* option : app.get_options()) {
    for (const auto& name : option->get_lnames()) {
      if (std::find(names.begin(), names.end(), "--" + name) == names.end()) {
        names.push_back("--" + name);
      }
    }
  }
  return names;
}

std::string Suggestion(const std::string& word, const std::vector<std::string>& candidates,
                       const char* what) {
  auto closest = ClosestNames(word, candidates);
  // A near match gives a short hint; without one the whole candidate list is shown under the
  // heading `what`.
  if (!closest.empty()) return "; closest: " + Join(closest, ", ");
  return std::string("; ") + what + ": " + Join(candidates, ", ");
}

// The first word the parser could not place, or nothing when the error has another cause.
std::string FirstExtra(const CLI::App& app, const CLI::App* command) {
  // The command's own leftovers go before those of the top level, so they win when both have some.
  auto extras = command ? command->remaining(false) : std::vector<std::string>{};
  auto top = app.remaining(false);
  extras.insert(extras.end(), top.begin(), top.end());
  return extras.empty() ? std::string() : extras.front();
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

std::string UsageErrorMessage(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* command = ParsedCommand(app);
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
    std::string word = FirstExtra(app, command);
    if (!word.empty() && word.front() == '-') {
      const CLI::App& owner = command ? *command : app;
      std::string where = command ? " of '" + command->get_name() + "'" : "";
      auto names = OptionNames(owner);
      if (command) {
        // A command accepts the top-level options as well, so they are candidates too. Names
        // present in both, such as --help, are listed once.
        for (auto& name : OptionNames(app)) {
          if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
      }
      return "unknown option '" + word + "'" + where + Suggestion(word, names, "options");
    }
    // After a known command a stray plain word is no mistyped command, so it drops to the general
    // message below.
    if (!word.empty() && !command) {
      return "unknown command '" + word + "'" + Suggestion(word, CommandNames(app), "commands");
    }
  }
  std::string help = command ? "kdga " + command->get_name() + " --help" : "kdga --help";
  return OneLine(error.what()) + " (see '" + help + "')";
}

std::string CheckWholeCount(const std::string& text) {
  // strtoull would skip leading spaces and take a sign, so the digits are checked before it runs.
  bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                             [](unsigned char c) { return std::isdigit(c) != 0; });
  if (!digits) return "expected a whole number of 0 or more, got '" + text + "'";
  // strtoull leaves errno alone on success, so an old ERANGE would condemn a good number.
  // 18446744073709551616 is the first value refused.
  errno = 0;
  std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return "'" + text + "' is out of the 64-bit range";
  return {};
}

}  // namespace kdga

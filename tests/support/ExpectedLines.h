// The bodies of the library's log lines (what follows the date and time and " - "), built
// the way the message table fills them, for tests that compare lines exactly.
#pragma once

#include <cstdint>
#include <string>

namespace kdga_test {

inline std::string MissingEntryPointLine(const std::string& entryPoint) {
  return "Could not find the procedure '" + entryPoint + "'.";
}

inline std::string GenTLErrorLine(std::int32_t code, const std::string& entryPoint,
                                  const std::string& context) {
  return "Error '" + std::to_string(code) + "' after execution of procedure '" + entryPoint +
         "' in '" + context + "'.";
}

// The caught-failure template has no closing quote after the failure text.
inline std::string CaughtFailureLine(const std::string& context, const std::string& failure) {
  return "Exception in '" + context + "', error is '" + failure + ".";
}

inline std::string NoFeaturesLine(const std::string& module) {
  return "No features could be found for the module '" + module + "'.";
}

}  // namespace kdga_test

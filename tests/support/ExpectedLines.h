// The bodies of the library's log lines (what follows the date and time and " - "), built
// the way the message table fills them, for tests that compare lines exactly.
#pragma once

#include <cstdint>
#include <cstdio>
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

// What a failed register access on a port raises, as its caught-failure line shows it:
// "Read of 8 bytes at address 0x160 failed: GCReadPort answered GenTL error -1006".
inline std::string TransportFailureBecause(const std::string& operation, std::uint64_t address,
                                           std::int64_t length, const std::string& why) {
  char at[24];
  std::snprintf(at, sizeof at, "0x%llX", static_cast<unsigned long long>(address));
  return operation + " of " + std::to_string(length) + " bytes at address " + at +
         " failed: " + why;
}

inline std::string TransportFailure(const std::string& operation, std::uint64_t address,
                                    std::int64_t length, std::int32_t code) {
  return TransportFailureBecause(
      operation, address, length,
      "GC" + operation + "Port answered GenTL error " + std::to_string(code));
}

inline std::string NoFeaturesLine(const std::string& module) {
  return "No features could be found for the module '" + module + "'.";
}

}  // namespace kdga_test

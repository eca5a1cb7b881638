// The producer's diagnostics: GenTL has no channel for them, so they go to standard error,
// prefixed with the producer's name.
#pragma once

#include <string>

namespace kdgige {

void LogLine(const std::string& line);
// Writes `line` the first time only: a cause asked about on every call is told once.
void LogOnce(const std::string& line);

}  // namespace kdgige

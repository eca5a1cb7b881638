// The producer's diagnostics: GenTL has no channel for them, so they go to standard error,
// once per cause, prefixed with the producer's name.
#pragma once

#include <string>

namespace kdgige {

void LogLine(const std::string& line);

}  // namespace kdgige

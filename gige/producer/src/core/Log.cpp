#include "core/Log.h"

#include <cstdio>

namespace kdgige {

void LogLine(const std::string& line) {
  std::fprintf(stderr, "KdGevProducer: %s\n", line.c_str());
}

}  // namespace kdgige

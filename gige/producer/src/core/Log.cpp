/*
 * Prints prefixed lines to standard error; LogOnce remembers its lines, under a mutex, until the
 * process ends.
 */
#include "core/Log.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace kdgige {

void LogLine(const std::string& line) {
  std::fprintf(stderr, "KdGevProducer: %s\n", line.c_str());
}

void LogOnce(const std::string& line) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard lock(mutex);
  if (told.insert(line).second) LogLine(line);
}

}  // namespace kdgige

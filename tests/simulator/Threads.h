// Thread counts for tests that watch the producer's engine threads.
#pragma once

#include <dirent.h>

#include <thread>

namespace kdga_test {

// Threads of this process.
inline int ThreadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n;
}

// Threads of this process once runtime helpers are up: sanitizer runtimes start a thread of
// their own when the first thread is created, so one is created (and joined) first.
inline int BaselineThreadCount() {
  std::thread([] {}).join();
  return ThreadCount();
}

}  // namespace kdga_test

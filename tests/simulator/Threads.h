// Polling helpers for tests that watch the producer's engine thread.
#pragma once

#include <dirent.h>

#include <chrono>
#include <thread>

namespace kdsim_test {

// Polls until pred() holds or the timeout passes; returns the last pred().
template <typename Pred>
bool WaitFor(Pred&& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return pred();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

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

}  // namespace kdsim_test

// Waiting for the simulated producer's own thread in tests: poll with a generous deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kdga_test {

// Polls `condition` until it holds or `timeout` passes; true when it held.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace kdga_test

// Timeouts as Python gives them: seconds as a float, None or infinity for no end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace kdga_python {

// How long a wait for a frame may last.
struct WaitLimit {
  bool forever = false;
  std::chrono::steady_clock::time_point deadline{};
  double seconds = 0;  // as given, for messages

  // What is left of the wait, at most `slice`; zero once the deadline has passed.
  std::chrono::milliseconds NextSlice(std::chrono::milliseconds slice) const;
  bool Expired() const;
};

// ValueError for a negative or NaN timeout. None, infinity and waits too long for the clock
// to count (far past any producer's largest wait) are "no end".
WaitLimit ParseTimeout(const std::optional<double>& seconds);

// The same rule as milliseconds for a single producer call; no end is the producer's infinite
// wait.
std::uint64_t ProducerTimeoutMs(const std::optional<double>& seconds);

}  // namespace kdga_python

/*
 * Turns a timeout in seconds into a deadline on the steady clock or a count of milliseconds. Both
 * conversions pass through one filter, which refuses negative and NaN values and folds very long
 * waits into "no end". A waiting loop then asks the resulting limit for slices until it has
 * expired.
 */
#include "Timeouts.h"

#include <cmath>
#include <limits>

#include <pybind11/pybind11.h>

namespace py = pybind11;
using Clock = std::chrono::steady_clock;

namespace kdga_python {
namespace {

// A century: longer than any wait anyone means, short enough for the clock to add.
constexpr double kForeverSeconds = 100.0 * 365 * 24 * 3600;

// The seconds, or nullopt for a wait without end.
std::optional<double> FiniteSeconds(const std::optional<double>& seconds) {
  if (!seconds) return std::nullopt;
  if (std::isnan(*seconds) || *seconds < 0) {
    throw py::value_error("the timeout must be None or a number of seconds >= 0, not " +
                          py::repr(py::float_(*seconds)).cast<std::string>());
  }
  if (*seconds >= kForeverSeconds) return std::nullopt;
  return seconds;
}

}  // namespace

std::chrono::milliseconds WaitLimit::NextSlice(std::chrono::milliseconds slice) const {
  if (forever) return slice;
  // Rounded up, so 0.4 ms left gives a slice of 1 ms; rounding down would give zero before the
  // deadline has passed.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  if (left <= std::chrono::milliseconds::zero()) return std::chrono::milliseconds::zero();
  return left < slice ? left : slice;
}

bool WaitLimit::Expired() const {
  return !forever && Clock::now() >= deadline;
}

WaitLimit ParseTimeout(const std::optional<double>& seconds) {
  WaitLimit limit;
  const auto finite = FiniteSeconds(seconds);
  limit.forever = !finite;
  limit.seconds = seconds ? *seconds : std::numeric_limits<double>::infinity();
  if (finite) {
    limit.deadline =
        Clock::now() + std::chrono::ceil<Clock::duration>(std::chrono::duration<double>(*finite));
  }
  return limit;
}

std::uint64_t ProducerTimeoutMs(const std::optional<double>& seconds) {
  const auto finite = FiniteSeconds(seconds);
  if (!finite) return std::numeric_limits<std::uint64_t>::max();
  // Rounding up keeps a tiny wait from becoming a poll: 0.0001 s is 0.1 ms and gives 1. Finite
  // values stay below a century, about 3.2e12 ms, so the cast cannot overflow.
  return static_cast<std::uint64_t>(std::ceil(*finite * 1000.0));
}

}  // namespace kdga_python

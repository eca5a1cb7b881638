// Per-packet fault decisions from one seeded generator: the same seed plays the same faults.
#pragma once

#include <cstdint>

#include "DeviceOptions.h"

namespace kdgige::device {

class PacketFaults {
 public:
  explicit PacketFaults(const FaultOptions& options)
      : options_(options), state_(options.seed ? options.seed : 1) {}

  const FaultOptions& Options() const { return options_; }
  bool Any() const {
    return options_.drop > 0 || options_.duplicate > 0 || options_.reorder > 0 ||
           options_.truncate > 0 || options_.oversize > 0 || options_.wrongBlockId > 0 ||
           options_.lieLeader > 0;
  }
  // True with probability `fraction`.
  bool Hit(double fraction) {
    if (fraction <= 0) return false;
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<double>(state_ >> 11) * (1.0 / 9007199254740992.0) < fraction;
  }

 private:
  FaultOptions options_;
  std::uint64_t state_;
};

}  // namespace kdgige::device

// The largest description the library takes, wherever it comes from: a register block, a zip
// entry or a file. No camera description comes near it, and a forged size must not make the
// host allocate or read gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace KdGenericDeviceAccess::detail {

inline constexpr std::uint64_t kMaxDescriptionBytes = 256u * 1024u * 1024u;

inline bool WithinDescriptionLimit(std::uint64_t bytes) {
  return bytes <= kMaxDescriptionBytes;
}

// Throws std::length_error naming the limit when `bytes` is beyond it; `source` says what
// claims that size ("the description URL names", "the description file holds").
void RequireWithinDescriptionLimit(std::uint64_t bytes, const std::string& source);

}  // namespace KdGenericDeviceAccess::detail

// Unpacks a zipped module description held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KdGenericDeviceAccess::detail {

// Entries that claim more than this are refused rather than allocated: no camera description
// comes near it, and a forged size must not exhaust the host's memory.
inline constexpr std::uint64_t kMaxUnpackedDescriptionBytes = 256u * 1024u * 1024u;

// The bytes of the archive's first entry followed by one zero byte, or an empty buffer when
// the archive cannot be read or the entry fails its checks. Writes no log line.
std::vector<std::uint8_t> UnpackZip(const std::uint8_t* data, std::size_t size);

}  // namespace KdGenericDeviceAccess::detail

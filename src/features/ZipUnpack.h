// Unpacks a zipped module description held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace KdGenericDeviceAccess::detail {

// The bytes of the archive's first entry followed by one zero byte, or an empty buffer when
// the archive cannot be read, the entry claims more than a description may have, or it fails
// its checks: every read must deliver the declared size and the CRC must match. Held as text,
// so that the caller keeps this one unpacked copy as the description. Writes no log line.
std::string UnpackZip(const std::uint8_t* data, std::size_t size);

}  // namespace KdGenericDeviceAccess::detail

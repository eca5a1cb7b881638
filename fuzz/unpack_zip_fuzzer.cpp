// Feeds arbitrary bytes to the in-memory zip unpacker.
#include <cstddef>
#include <cstdint>

#include "features/ZipUnpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entry = KdGenericDeviceAccess::detail::UnpackZip(data, size);
  if (!entry.empty() && entry.back() != 0) __builtin_trap();  // always ends in a zero byte
  return 0;
}

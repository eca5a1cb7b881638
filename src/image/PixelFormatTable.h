// The pixel-format table with what the converter needs to know of each format.
#pragma once

#include <cstdint>

#include "KdGenericDeviceAccess/PixelFormat.h"

namespace KdGenericDeviceAccess::detail {

// What a format converts as; kNone formats are known by name only.
enum class PixelFamily : std::uint8_t { kNone, kGrey, kBayer, kRgb, kYuv422 };

// Bayer: where red lies in the 2 x 2 tile (bit 0: odd column, bit 1: odd line).
// Rgb: bit 0 blue first, bit 1 an alpha byte follows. Yuv422: 1 when chroma comes first.
struct PixelLayout {
  PixelFamily family = PixelFamily::kNone;
  std::uint8_t sampleBits = 0;  // significant bits of one grey or Bayer sample
  std::uint8_t variant = 0;
};

struct PixelFormatEntry {
  CPixelFormatInfo info;
  PixelLayout layout;
};

// The entry of that value, or nullptr.
const PixelFormatEntry* FindPixelFormatEntry(std::uint64_t value) noexcept;

}  // namespace KdGenericDeviceAccess::detail

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Export.h"

namespace KdGenericDeviceAccess {

// How the pixels of a format lie in memory.
enum class CPixelPacking : std::int32_t {
  // Every component in whole bytes; wider components are little-endian with the unused
  // high bits zero (Mono10 is 10 bits in a 16-bit word).
  UNPACKED = 0,
  // One little-endian bit stream without gaps: pixel k occupies bits k*n .. k*n+n-1
  // (the formats whose names end in "p": Mono10p, Mono12p, BayerRG12p...).
  PACKED_LSB,
  // Two 10- or 12-bit pixels in three bytes: byte 0 and byte 2 hold the high 8 bits of the
  // first and second pixel, byte 1 their low bits in its low and high nibble
  // (Mono12Packed, BayerRG10Packed...).
  PACKED_GIGE,
  // One unpacked plane per component, each plane a whole image.
  PLANAR,
};

// One entry of the standard pixel-format naming convention.
struct CPixelFormatInfo {
  const char* name;            // the standard name, as the PixelFormat feature shows it
  std::uint32_t value;         // the standard 32-bit value, as buffers and registers carry it
  std::uint32_t bitsPerPixel;  // bits one pixel occupies in the image
  CPixelPacking packing;
};

// The table of known pixel formats. Lookups that find nothing return nullptr without a log
// line: an unknown format is an answer, not a failure.
class KDGA_API CPixelFormat final {
 public:
  CPixelFormat() = delete;

  // The format of that exact (case-sensitive) name.
  static const CPixelFormatInfo* FindByName(const std::string& name) noexcept;
  // The format of that value; takes the 64-bit value a buffer or feature reports, so that
  // values beyond 32 bits find nothing rather than a truncated match.
  static const CPixelFormatInfo* FindByValue(std::uint64_t value) noexcept;
  // Every known format, in the table's order.
  static std::vector<CPixelFormatInfo> GetAll();
};

}  // namespace KdGenericDeviceAccess

#include "image/SampleUnpack.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// One sample of a little-endian bit stream; reads only the bytes the sample touches, so the
// last sample of an image never reads past its end.
std::uint16_t LsbSample(const std::uint8_t* base, std::uint64_t index, unsigned bits) noexcept {
  const std::uint64_t bit = index * bits;
  const std::uint8_t* byte = base + bit / 8;
  const unsigned shift = bit % 8;
  std::uint32_t word = 0;
  for (unsigned i = 0; i * 8 < shift + bits; ++i) word |= std::uint32_t{byte[i]} << (8 * i);
  return static_cast<std::uint16_t>((word >> shift) & ((1u << bits) - 1));
}

// One sample of two-in-three-bytes packing: high bits in byte 0 or 2, low bits in the low
// or high nibble of byte 1.
std::uint16_t GigESample(const std::uint8_t* base, std::uint64_t index, unsigned bits) noexcept {
  const std::uint8_t* group = base + index / 2 * 3;
  const unsigned low = bits - 8;
  const unsigned mask = (1u << low) - 1;
  if (index % 2 == 0) return static_cast<std::uint16_t>((group[0] << low) | (group[1] & mask));
  return static_cast<std::uint16_t>((group[2] << low) | ((group[1] >> 4) & mask));
}

void UnpackUnpacked(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                    std::uint16_t* out) noexcept {
  if (entry.info.bitsPerPixel == 8) {
    const std::uint8_t* in = run.base + run.first;
    for (std::size_t i = 0; i < count; ++i) out[i] = in[i];
    return;
  }
  const std::uint8_t* in = run.base + run.first * 2;
  const std::uint16_t mask = static_cast<std::uint16_t>((1u << entry.layout.sampleBits) - 1);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint16_t>((in[2 * i] | (in[2 * i + 1] << 8)) & mask);
  }
}

// Whole groups of four 10-bit samples in five bytes, from a group boundary.
void Unpack10pGroups(const std::uint8_t* in, std::size_t groups, std::uint16_t* out) noexcept {
  for (std::size_t g = 0; g < groups; ++g, in += 5, out += 4) {
    out[0] = static_cast<std::uint16_t>(in[0] | ((in[1] & 0x03) << 8));
    out[1] = static_cast<std::uint16_t>((in[1] >> 2) | ((in[2] & 0x0F) << 6));
    out[2] = static_cast<std::uint16_t>((in[2] >> 4) | ((in[3] & 0x3F) << 4));
    out[3] = static_cast<std::uint16_t>((in[3] >> 6) | (in[4] << 2));
  }
}

// Whole groups of two 12-bit samples in three bytes, from a group boundary.
void Unpack12pGroups(const std::uint8_t* in, std::size_t groups, std::uint16_t* out) noexcept {
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 2) {
    out[0] = static_cast<std::uint16_t>(in[0] | ((in[1] & 0x0F) << 8));
    out[1] = static_cast<std::uint16_t>((in[1] >> 4) | (in[2] << 4));
  }
}

void UnpackLsb(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
               std::uint16_t* out) noexcept {
  const unsigned bits = entry.layout.sampleBits;
  const unsigned groupSamples = bits == 10 ? 4 : 2;
  std::size_t i = 0;
  // Single samples up to a group boundary, whole groups, then the single samples left.
  for (; i < count && (run.first + i) % groupSamples != 0; ++i) {
    out[i] = LsbSample(run.base, run.first + i, bits);
  }
  const std::size_t groups = (count - i) / groupSamples;
  const std::uint8_t* groupStart = run.base + (run.first + i) * bits / 8;
  if (bits == 10) Unpack10pGroups(groupStart, groups, out + i);
  if (bits == 12) Unpack12pGroups(groupStart, groups, out + i);
  for (i += groups * groupSamples; i < count; ++i)
    out[i] = LsbSample(run.base, run.first + i, bits);
}

void UnpackGigE(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                std::uint16_t* out) noexcept {
  const unsigned bits = entry.layout.sampleBits;
  for (std::size_t i = 0; i < count; ++i) out[i] = GigESample(run.base, run.first + i, bits);
}

}  // namespace

void UnpackSamples(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                   std::uint16_t* out) noexcept {
  switch (entry.info.packing) {
    case CPixelPacking::PACKED_LSB:
      return UnpackLsb(entry, run, count, out);
    case CPixelPacking::PACKED_GIGE:
      return UnpackGigE(entry, run, count, out);
    default:
      return UnpackUnpacked(entry, run, count, out);
  }
}

}  // namespace KdGenericDeviceAccess::detail

#include "image/SampleUnpack.h"

#include <cstring>

#include "image/WideKernels.h"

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
                    std::uint16_t* out, unsigned shift) noexcept {
  if (entry.info.bitsPerPixel == 8) {
    const std::uint8_t* in = run.base + run.first;
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint16_t>(in[i] << shift);
    return;
  }
  const std::uint8_t* in = run.base + run.first * 2;
  const unsigned mask = (1u << entry.layout.sampleBits) - 1;
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint16_t>(((in[2 * i] | (in[2 * i + 1] << 8)) & mask) << shift);
  }
}

// Groups of four samples of kBits (10 or 12) in kBits / 2 bytes, from a group boundary. All
// but the last groups are read with one 8-byte load each, which never reaches past the run.
// Constant shifts: a shift by a register value costs a serialising move per sample.
template <unsigned kBits, unsigned kShift>
void UnpackLsbGroups(const std::uint8_t* in, std::size_t groups, std::uint16_t* out) noexcept {
  constexpr std::size_t kGroupBytes = kBits / 2;
  constexpr std::uint64_t kMask = (1u << kBits) - 1;
  const std::size_t loaded = groups * kGroupBytes >= 8 ? groups - 8 / kGroupBytes : 0;
  std::size_t g = 0;
  for (; g < loaded; ++g, in += kGroupBytes, out += 4) {
    std::uint64_t word;
    std::memcpy(&word, in, 8);  // little-endian host
    const std::uint64_t samples = ((word & kMask) << kShift) |
                                  (((word >> kBits) & kMask) << (16 + kShift)) |
                                  (((word >> 2 * kBits) & kMask) << (32 + kShift)) |
                                  (((word >> 3 * kBits) & kMask) << (48 + kShift));
    std::memcpy(out, &samples, 8);
  }
  for (; g < groups; ++g, in += kGroupBytes, out += 4) {
    for (unsigned k = 0; k < 4; ++k) {
      out[k] = static_cast<std::uint16_t>(LsbSample(in, k, kBits) << kShift);
    }
  }
}

// The same groups byte by byte, without a variable shift: each sample is a constant
// combination of two bytes, a loop the compiler vectorises when it may shuffle bytes.
template <unsigned kBits, unsigned kShift>
KDGA_KERNEL_INLINE void UnpackLsbBytes(const std::uint8_t* __restrict in, std::size_t groups,
                                       std::uint16_t* __restrict out) noexcept;

// Two samples in three bytes.
template <>
KDGA_KERNEL_INLINE void UnpackLsbBytes<12, 0>(const std::uint8_t* __restrict in, std::size_t groups,
                                              std::uint16_t* __restrict out) noexcept {
  for (std::size_t pair = 0; pair < 2 * groups; ++pair) {
    const unsigned b0 = in[3 * pair], b1 = in[3 * pair + 1], b2 = in[3 * pair + 2];
    out[2 * pair] = static_cast<std::uint16_t>(b0 | (b1 & 0x0Fu) << 8);
    out[2 * pair + 1] = static_cast<std::uint16_t>(b1 >> 4 | b2 << 4);
  }
}
template <>
KDGA_KERNEL_INLINE void UnpackLsbBytes<12, 4>(const std::uint8_t* __restrict in, std::size_t groups,
                                              std::uint16_t* __restrict out) noexcept {
  for (std::size_t pair = 0; pair < 2 * groups; ++pair) {
    const unsigned b0 = in[3 * pair], b1 = in[3 * pair + 1], b2 = in[3 * pair + 2];
    out[2 * pair] = static_cast<std::uint16_t>(b0 << 4 | (b1 & 0x0Fu) << 12);
    out[2 * pair + 1] = static_cast<std::uint16_t>((b1 & 0xF0u) | b2 << 8);
  }
}

// Four samples in five bytes.
template <unsigned kShift>
KDGA_KERNEL_INLINE void UnpackLsb10Bytes(const std::uint8_t* __restrict in, std::size_t groups,
                                         std::uint16_t* __restrict out) noexcept {
  for (std::size_t g = 0; g < groups; ++g) {
    const unsigned b0 = in[5 * g], b1 = in[5 * g + 1], b2 = in[5 * g + 2], b3 = in[5 * g + 3],
                   b4 = in[5 * g + 4];
    out[4 * g] = static_cast<std::uint16_t>((b0 | (b1 & 0x03u) << 8) << kShift);
    out[4 * g + 1] = static_cast<std::uint16_t>((b1 >> 2 | (b2 & 0x0Fu) << 6) << kShift);
    out[4 * g + 2] = static_cast<std::uint16_t>((b2 >> 4 | (b3 & 0x3Fu) << 4) << kShift);
    out[4 * g + 3] = static_cast<std::uint16_t>((b3 >> 6 | b4 << 2) << kShift);
  }
}
template <>
KDGA_KERNEL_INLINE void UnpackLsbBytes<10, 0>(const std::uint8_t* __restrict in, std::size_t groups,
                                              std::uint16_t* __restrict out) noexcept {
  UnpackLsb10Bytes<0>(in, groups, out);
}
template <>
KDGA_KERNEL_INLINE void UnpackLsbBytes<10, 6>(const std::uint8_t* __restrict in, std::size_t groups,
                                              std::uint16_t* __restrict out) noexcept {
  UnpackLsb10Bytes<6>(in, groups, out);
}

template <unsigned kBits, unsigned kShift>
KDGA_WIDE_TARGET void UnpackLsbGroupsWide(const std::uint8_t* in, std::size_t groups,
                                          std::uint16_t* out) noexcept {
  UnpackLsbBytes<kBits, kShift>(in, groups, out);
}

void UnpackLsbGroups(const std::uint8_t* in, std::size_t groups, unsigned bits, unsigned shift,
                     std::uint16_t* out) noexcept {
  using Groups = void (*)(const std::uint8_t*, std::size_t, std::uint16_t*) noexcept;
  // By the unit that runs them, bits (10, 12) and whether the samples are aligned to the top
  // bit. Without a byte shuffle the word-wide loop is the faster one.
  static constexpr Groups kGroups[2][2][2] = {
      {{UnpackLsbGroups<10, 0>, UnpackLsbGroups<10, 6>},
       {UnpackLsbGroups<12, 0>, UnpackLsbGroups<12, 4>}},
      {{UnpackLsbGroupsWide<10, 0>, UnpackLsbGroupsWide<10, 6>},
       {UnpackLsbGroupsWide<12, 0>, UnpackLsbGroupsWide<12, 4>}}};
  kGroups[RunsWideKernels()][bits == 12][shift != 0](in, groups, out);
}

void UnpackLsb(const PixelFormatEntry& entry, PixelRun run, std::size_t count, std::uint16_t* out,
               unsigned shift) noexcept {
  const unsigned bits = entry.layout.sampleBits;
  std::size_t i = 0;
  // Single samples up to a group boundary, whole groups, then the single samples left.
  for (; i < count && (run.first + i) % 4 != 0; ++i) {
    out[i] = static_cast<std::uint16_t>(LsbSample(run.base, run.first + i, bits) << shift);
  }
  const std::size_t groups = (count - i) / 4;
  UnpackLsbGroups(run.base + (run.first + i) * bits / 8, groups, bits, shift, out + i);
  for (i += groups * 4; i < count; ++i) {
    out[i] = static_cast<std::uint16_t>(LsbSample(run.base, run.first + i, bits) << shift);
  }
}

void UnpackGigE(const PixelFormatEntry& entry, PixelRun run, std::size_t count, std::uint16_t* out,
                unsigned shift) noexcept {
  const unsigned bits = entry.layout.sampleBits;
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = static_cast<std::uint16_t>(GigESample(run.base, run.first + i, bits) << shift);
  }
}

}  // namespace

void UnpackSamples(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                   std::uint16_t* out, unsigned shift) noexcept {
  switch (entry.info.packing) {
    case CPixelPacking::PACKED_LSB:
      return UnpackLsb(entry, run, count, out, shift);
    case CPixelPacking::PACKED_GIGE:
      return UnpackGigE(entry, run, count, out, shift);
    default:
      return UnpackUnpacked(entry, run, count, out, shift);
  }
}

}  // namespace KdGenericDeviceAccess::detail

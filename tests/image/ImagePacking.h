// Builds source images from plain sample values, one bit at a time, so that the packings the
// converter reads are written by an independent hand.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "KdGenericDeviceAccess/PixelFormat.h"

namespace kdga_test {

using Bytes = std::vector<std::uint8_t>;

// The samples of `width`-pixel lines in the format's packing; `padding` bytes after every
// line (0: one gapless stream, lines may begin inside a byte).
inline Bytes Pack(const KdGenericDeviceAccess::CPixelFormatInfo& format, unsigned bits,
                  const std::vector<std::uint32_t>& samples, std::size_t width,
                  std::size_t padding = 0) {
  using KdGenericDeviceAccess::CPixelPacking;
  Bytes out;
  std::size_t bit = 0;  // write position in `out`, in bits
  const auto put = [&](std::uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i, ++bit) {
      if (bit / 8 >= out.size()) out.push_back(0);
      if ((value >> i) & 1u) out[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    }
  };
  for (std::size_t k = 0; k < samples.size(); ++k) {
    const std::uint32_t v = samples[k];
    switch (format.packing) {
      case CPixelPacking::PACKED_LSB:
        put(v, bits);
        break;
      case CPixelPacking::PACKED_GIGE: {
        // Pairs: high 8 bits of the first, both low parts in one byte, high 8 of the second.
        const unsigned low = bits - 8;
        const std::uint32_t next = k + 1 < samples.size() ? samples[k + 1] : 0;
        put(v >> low, 8);
        put(v & ((1u << low) - 1), 4);
        put(next & ((1u << low) - 1), 4);
        if (k + 1 < samples.size()) put(next >> low, 8);
        ++k;
        break;
      }
      default:
        put(v, format.bitsPerPixel);
    }
    const bool lineEnd = (k + 1) % width == 0;
    if (padding && lineEnd) {
      bit = (bit + 7) / 8 * 8;
      for (std::size_t i = 0; i < padding; ++i) put(0, 8);
    }
  }
  if (padding && format.packing == CPixelPacking::PACKED_GIGE && width % 2) {
    throw std::logic_error("the packer pairs samples across lines");
  }
  return out;
}

}  // namespace kdga_test

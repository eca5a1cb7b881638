// The test pattern every delivered frame carries, and the checks a test runs on a frame.
//
// The image is written row by row,
// pixel by pixel; with g = x + y + frameId, a Mono8 pixel is the byte g & 0xFF, a Mono16 pixel
// the little-endian 16-bit value g & 0xFFFF, an RGB8 pixel the bytes (g, g + 85, g + 170) & 0xFF.
// The parts of a multi-part frame each carry the pattern of their own format: a Coord3D_C16
// pixel is the little-endian 16-bit value (g + 0x4000) & 0xFFFF, a Confidence8 pixel the byte
// (255 - g) & 0xFF.
// Then the first 8 bytes of the image (fewer if the image is shorter) are overwritten with the
// frame ID as a little-endian 64-bit number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KdSimRegisters.h"

namespace kdsim {

inline std::uint32_t BytesPerPixel(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case KDSIM_PIXEL_COORD3D_C16:
      return 2;
    case KDSIM_PIXEL_CONFIDENCE8:
      return 1;
    case KDSIM_PIXEL_MONO8:
      return 1;
    case KDSIM_PIXEL_MONO16:
      return 2;
    case KDSIM_PIXEL_RGB8:
      return 3;
    default:
      return 0;
  }
}

inline std::uint64_t ImageSize(std::uint32_t width, std::uint32_t height,
                               std::uint32_t pixelFormat) {
  return std::uint64_t{width} * height * BytesPerPixel(pixelFormat);
}

namespace detail {
// Row y of frame `frameId`'s image without the frame ID stamp: width * bytes-per-pixel bytes.
inline void PatternRow(std::uint8_t* row, std::uint64_t y, std::uint64_t frameId,
                       std::uint32_t width, std::uint32_t pixelFormat) {
  // Only the low bits of g matter, so narrow arithmetic gives the same bytes (and vectorises).
  const std::uint64_t g0 = y + frameId;
  switch (pixelFormat) {
    case KDSIM_PIXEL_COORD3D_C16: {
      const auto v0 = static_cast<std::uint16_t>(g0 + 0x4000);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint16_t>(v0 + static_cast<std::uint16_t>(x));
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      break;
    }
    case KDSIM_PIXEL_CONFIDENCE8: {
      const auto b0 = static_cast<std::uint8_t>(0xFF - static_cast<std::uint8_t>(g0));
      for (std::uint32_t x = 0; x < width; ++x)
        row[x] = static_cast<std::uint8_t>(b0 - static_cast<std::uint8_t>(x));
      break;
    }
    case KDSIM_PIXEL_MONO8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x)
        row[x] = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
      break;
    }
    case KDSIM_PIXEL_MONO16: {
      const auto v0 = static_cast<std::uint16_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint16_t>(v0 + static_cast<std::uint16_t>(x));
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      break;
    }
    case KDSIM_PIXEL_RGB8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto g = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
        row[3 * x] = g;
        row[3 * x + 1] = static_cast<std::uint8_t>(g + 85);
        row[3 * x + 2] = static_cast<std::uint8_t>(g + 170);
      }
      break;
    }
    default:
      break;
  }
}

// Hands the first `size` bytes of the pattern image to visit(offset, expected, count) row by
// row; visit returns false to stop. Returns false when stopped or when the arguments describe
// no valid image.
template <typename Visit>
bool WalkPattern(std::size_t size, std::uint64_t frameId, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pixelFormat, Visit&& visit) {
  const std::uint32_t bpp = BytesPerPixel(pixelFormat);
  if (bpp == 0 || width == 0 || size > ImageSize(width, height, pixelFormat)) return false;
  const std::size_t rowBytes = std::size_t{width} * bpp;
  std::vector<std::uint8_t> row(rowBytes);
  std::size_t offset = 0;
  for (std::uint64_t y = 0; offset < size; ++y) {
    PatternRow(row.data(), y, frameId, width, pixelFormat);
    for (std::size_t i = offset; i < 8 && i < offset + rowBytes; ++i)  // the frame ID stamp
      row[i - offset] = static_cast<std::uint8_t>(frameId >> (8 * i));
    const std::size_t n = rowBytes < size - offset ? rowBytes : size - offset;
    if (!visit(offset, row.data(), n)) return false;
    offset += n;
  }
  return true;
}
}  // namespace detail

// Writes the first `size` bytes of frame `frameId`'s pattern; false for an invalid geometry.
inline bool FillPattern(void* data, std::size_t size, std::uint64_t frameId, std::uint32_t width,
                        std::uint32_t height, std::uint32_t pixelFormat) {
  auto* out = static_cast<std::uint8_t*>(data);
  return detail::WalkPattern(size, frameId, width, height, pixelFormat,
                             [out](std::size_t offset, const std::uint8_t* row, std::size_t n) {
                               std::memcpy(out + offset, row, n);
                               return true;
                             });
}

// True when the first `size` bytes at `data` are frame `frameId`'s pattern for this geometry.
inline bool CheckPattern(const void* data, std::size_t size, std::uint64_t frameId,
                         std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  if (data == nullptr) return false;
  const auto* in = static_cast<const std::uint8_t*>(data);
  return detail::WalkPattern(size, frameId, width, height, pixelFormat,
                             [in](std::size_t offset, const std::uint8_t* row, std::size_t n) {
                               return std::memcmp(in + offset, row, n) == 0;
                             });
}

}  // namespace kdsim

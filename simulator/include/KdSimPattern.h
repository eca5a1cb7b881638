// The test pattern every delivered frame carries, and the checks a test runs on a frame.
//
// With g = x + y + frameId for the pixel in column x of row y:
//   Mono8       the byte g & 0xFF
//   Mono16      the little-endian 16-bit value g & 0xFFFF
//   RGB8        the bytes (g, g + 85, g + 170) & 0xFF
//   BayerRG8    the RGB8 pattern seen through an RG filter: even rows R G R G ... (g, g + 85),
//               odd rows G B G B ... (g + 85, g + 170), each & 0xFF
//   Mono12p     the 12-bit value g & 0xFFF; pixels are packed across rows without padding,
//               two in three bytes, least significant bits first: p0 bits 0-7, then p0 bits 8-11
//               in the low and p1 bits 0-3 in the high nibble, then p1 bits 4-11 (an odd last
//               pixel leaves the high nibble of its second byte 0)
//   YCbCr422_8  two bytes per pixel, Y0 Cb Y1 Cr per pair of columns: Y = g & 0xFF of the pixel,
//               Cb = (ge + 85) & 0xFF and Cr = (ge + 170) & 0xFF with ge the g of the pair's
//               even column (an odd last column carries Y and Cb)
// The parts of a multi-part frame each carry the pattern of their own format: a Coord3D_C16
// pixel is the little-endian 16-bit value (g + 0x4000) & 0xFFFF, a Confidence8 pixel the byte
// (255 - g) & 0xFF.
// An image is ceil(width * height * bits per pixel / 8) bytes. Then the first 8 bytes of the
// image (fewer if the image is shorter) are overwritten with the frame ID as a little-endian
// 64-bit number.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "KdSimRegisters.h"

namespace kdsim {

inline std::uint32_t BitsPerPixel(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case KDSIM_PIXEL_MONO8:
    case KDSIM_PIXEL_BAYERRG8:
    case KDSIM_PIXEL_CONFIDENCE8:
      return 8;
    case KDSIM_PIXEL_MONO12P:
      return 12;
    case KDSIM_PIXEL_MONO16:
    case KDSIM_PIXEL_YCBCR422_8:
    case KDSIM_PIXEL_COORD3D_C16:
      return 16;
    case KDSIM_PIXEL_RGB8:
      return 24;
    default:
      return 0;
  }
}

// Bytes of one pixel of an unpacked format; 0 for a packed one (Mono12p) or an unknown one.
inline std::uint32_t BytesPerPixel(std::uint32_t pixelFormat) {
  const std::uint32_t bits = BitsPerPixel(pixelFormat);
  return bits % 8 == 0 ? bits / 8 : 0;
}

inline std::uint64_t ImageSize(std::uint32_t width, std::uint32_t height,
                               std::uint32_t pixelFormat) {
  return (std::uint64_t{width} * height * BitsPerPixel(pixelFormat) + 7) / 8;
}

namespace detail {
// Row y of frame `frameId`'s image of an unpacked format, without the frame ID stamp:
// width * bytes-per-pixel bytes.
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
    case KDSIM_PIXEL_BAYERRG8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      const std::uint8_t even = (y % 2 == 0) ? 0 : 85;  // R or G at even columns
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto g = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
        row[x] = static_cast<std::uint8_t>(g + even + ((x % 2 == 0) ? 0 : 85));
      }
      break;
    }
    case KDSIM_PIXEL_YCBCR422_8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto g = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
        const auto ge = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x & ~1u));
        row[2 * x] = g;
        row[2 * x + 1] = static_cast<std::uint8_t>(ge + ((x % 2 == 0) ? 85 : 170));
      }
      break;
    }
    default:
      break;
  }
}

// Rows y .. y + rows - 1 of a Mono12p image, packed from a pixel boundary that falls on a byte
// (rows * width even, or y * width even as the caller keeps it).
inline void PackedRows12(std::uint8_t* out, std::uint64_t y, std::uint64_t frameId,
                         std::uint32_t width, std::uint32_t rows) {
  const std::uint64_t count = std::uint64_t{width} * rows;
  for (std::uint64_t i = 0; i < count; i += 2) {
    const std::uint64_t yy = y + i / width, x = i % width;
    const auto p0 = static_cast<std::uint16_t>((x + yy + frameId) & 0xFFF);
    std::uint16_t p1 = 0;
    if (i + 1 < count) {
      const std::uint64_t y1 = y + (i + 1) / width, x1 = (i + 1) % width;
      p1 = static_cast<std::uint16_t>((x1 + y1 + frameId) & 0xFFF);
    }
    std::uint8_t* o = out + i / 2 * 3;
    o[0] = static_cast<std::uint8_t>(p0);
    o[1] = static_cast<std::uint8_t>((p0 >> 8) | ((p1 & 0xF) << 4));
    if (i + 1 < count) o[2] = static_cast<std::uint8_t>(p1 >> 4);
  }
}

// Rows a walk step covers: one, or two where a row of packed pixels ends inside a byte.
inline std::uint32_t RowsPerStep(std::uint32_t width, std::uint32_t pixelFormat) {
  return (std::uint64_t{width} * BitsPerPixel(pixelFormat)) % 8 == 0 ? 1 : 2;
}

// Bytes of `rows` rows starting at a step boundary (the last step of an odd image is shorter).
inline std::size_t StepBytes(std::uint32_t width, std::uint32_t rows, std::uint32_t pixelFormat) {
  return static_cast<std::size_t>((std::uint64_t{width} * rows * BitsPerPixel(pixelFormat) + 7) /
                                  8);
}

// Writes one walk step: `rows` rows from row y.
inline void PatternStep(std::uint8_t* out, std::uint64_t y, std::uint64_t frameId,
                        std::uint32_t width, std::uint32_t rows, std::uint32_t pixelFormat) {
  if (pixelFormat == KDSIM_PIXEL_MONO12P) {
    PackedRows12(out, y, frameId, width, rows);
    return;
  }
  const std::size_t rowBytes = std::size_t{width} * BytesPerPixel(pixelFormat);
  for (std::uint32_t r = 0; r < rows; ++r)
    PatternRow(out + r * rowBytes, y + r, frameId, width, pixelFormat);
}

// Hands the first `size` bytes of the pattern image to visit(offset, expected, count) row by
// row; visit returns false to stop. Returns false when stopped or when the arguments describe
// no valid image.
template <typename Visit>
bool WalkPattern(std::size_t size, std::uint64_t frameId, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pixelFormat, Visit&& visit) {
  if (BitsPerPixel(pixelFormat) == 0 || width == 0 || size > ImageSize(width, height, pixelFormat))
    return false;
  const std::uint32_t step = RowsPerStep(width, pixelFormat);
  std::vector<std::uint8_t> rows(StepBytes(width, step, pixelFormat));
  std::size_t offset = 0;
  for (std::uint64_t y = 0; offset < size; y += step) {
    const auto stepRows = static_cast<std::uint32_t>(std::min<std::uint64_t>(step, height - y));
    const std::size_t stepBytes = StepBytes(width, stepRows, pixelFormat);
    PatternStep(rows.data(), y, frameId, width, stepRows, pixelFormat);
    for (std::size_t i = offset; i < 8 && i < offset + stepBytes; ++i)  // the frame ID stamp
      rows[i - offset] = static_cast<std::uint8_t>(frameId >> (8 * i));
    const std::size_t n = stepBytes < size - offset ? stepBytes : size - offset;
    if (!visit(offset, rows.data(), n)) return false;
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

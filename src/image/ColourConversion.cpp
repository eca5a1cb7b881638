/*
 * Turns checked colour images into gapless RGB8, line by line, reading each source line through
 * the image's own line lookup. The layout variant of the format entry selects the byte order: for
 * RGB sources bit 0 means blue first and bit 1 a fourth byte, which is dropped; for YCbCr bit 0
 * means chroma first.
 */
#include "image/ColourConversion.h"

#include <cstddef>
#include <cstring>

namespace KdGenericDeviceAccess::detail {
namespace {

// Full-range BT.601 in 16.16 fixed point.
constexpr int kCrToR = 91881;   // 1.402
constexpr int kCbToG = 22554;   // 0.344136
constexpr int kCrToG = 46802;   // 0.714136
constexpr int kCbToB = 116130;  // 1.772
constexpr int kHalf = 1 << 15;

inline std::uint8_t Clamp(int value) noexcept {
  return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline void YuvPixel(int y, int cb, int cr, std::uint8_t* out) noexcept {
  // The half is added once here, so each shift by 16 rounds to nearest. Negative sums stay
  // negative and clamp to 0: y 0 with cr -128 gives red -179, stored as 0.
  const int luma = (y << 16) + kHalf;
  out[0] = Clamp((luma + kCrToR * cr) >> 16);
  out[1] = Clamp((luma - kCbToG * cb - kCrToG * cr) >> 16);
  out[2] = Clamp((luma + kCbToB * cb) >> 16);
}

}  // namespace

void ConvertRgb(const SourceImage& source, std::uint8_t* rgb) noexcept {
  const std::uint8_t variant = source.entry->layout.variant;
  const bool blueFirst = variant & 1;
  const std::size_t inBytes = variant & 2 ? 4 : 3;
  const std::size_t lineBytes = source.width * 3;
  for (std::size_t y = 0; y < source.height; ++y, rgb += lineBytes) {
    const std::uint8_t* in = source.LineBytes(y);
    if (!blueFirst && inBytes == 3) {
      std::memcpy(rgb, in, lineBytes);
      continue;
    }
    const std::size_t red = blueFirst ? 2 : 0;
    for (std::size_t x = 0; x < source.width; ++x, in += inBytes) {
      rgb[3 * x] = in[red];
      rgb[3 * x + 1] = in[1];
      rgb[3 * x + 2] = in[2 - red];
    }
  }
}

void ConvertYuv422(const SourceImage& source, std::uint8_t* rgb) noexcept {
  // Luma first: Y0 Cb Y1 Cr; chroma first: Cb Y0 Cr Y1.
  const bool chromaFirst = source.entry->layout.variant & 1;
  const std::size_t y0 = chromaFirst ? 1 : 0, cb = chromaFirst ? 0 : 1;
  const std::size_t y1 = y0 + 2, cr = cb + 2;
  for (std::size_t y = 0; y < source.height; ++y) {
    const std::uint8_t* in = source.LineBytes(y);
    // The output pointer runs on across lines, which fits only because an even width makes 6 bytes
    // per pair add up to exactly one line.
    for (std::size_t x = 0; x < source.width; x += 2, in += 4, rgb += 6) {
      const int blue = in[cb] - 128, red = in[cr] - 128;
      YuvPixel(in[y0], blue, red, rgb);
      YuvPixel(in[y1], blue, red, rgb + 3);
    }
  }
}

}  // namespace KdGenericDeviceAccess::detail

/*
 * Writes the test pattern by copying rows out of a cached ramp, and applies a gain to bytes
 * already written. The ramp is rebuilt when the width or the pixel format changes, so an object
 * must not be shared by threads filling at the same time. Gain has to come after the fill, which
 * overwrites whatever was there.
 */
#include "engine/PatternFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "KdSimPattern.h"

namespace kdsim {
namespace {

// Pixels after which the pattern repeats along a row: it depends on g's low 8 or 16 bits.
std::uint64_t Period(std::uint32_t pixelFormat) {
  return pixelFormat == KDSIM_PIXEL_MONO16 || pixelFormat == KDSIM_PIXEL_COORD3D_C16 ? 65536 : 256;
}

bool Ramped(std::uint32_t pixelFormat) {
  return pixelFormat == KDSIM_PIXEL_MONO8 || pixelFormat == KDSIM_PIXEL_MONO16 ||
         pixelFormat == KDSIM_PIXEL_RGB8;
}

template <typename Sample>
void Scale(std::uint8_t* data, std::size_t size, double factor) {
  constexpr double kMax = static_cast<double>(std::numeric_limits<Sample>::max());
  // A last piece shorter than a sample stays as it is: 5 bytes of 16-bit data scale as two
  // samples. The copies through memcpy allow data at any alignment.
  for (std::size_t at = 0; at + sizeof(Sample) <= size; at += sizeof(Sample)) {
    Sample sample;
    std::memcpy(&sample, data + at, sizeof sample);
    // The clamp comes before the cast because converting a double beyond the sample's range is
    // undefined.
    sample = static_cast<Sample>(std::min(kMax, std::round(sample * factor)));
    std::memcpy(data + at, &sample, sizeof sample);
  }
}

}  // namespace

void ApplyGain(std::uint8_t* data, std::size_t size, std::uint32_t pixelFormat, double gainDb) {
  constexpr std::size_t kFrameIdBytes = 8;
  if (gainDb == 0 || size <= kFrameIdBytes) return;
  // 6 dB gives a factor of about 1.995, so a sample of 100 becomes 200 and one of 200 saturates at
  // 255 in 8-bit formats.
  const double factor = std::pow(10.0, gainDb / 20.0);
  data += kFrameIdBytes;
  size -= kFrameIdBytes;
  switch (pixelFormat) {
    case KDSIM_PIXEL_MONO8:
    case KDSIM_PIXEL_RGB8:
    case KDSIM_PIXEL_BAYERRG8: {
      std::uint8_t table[256];
      for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(std::min(255.0, std::round(v * factor)));
      for (std::size_t i = 0; i < size; ++i) data[i] = table[data[i]];
      return;
    }
    case KDSIM_PIXEL_MONO16:
      Scale<std::uint16_t>(data, size, factor);
      return;
    default:
      return;
  }
}

void PatternFill::Fill(std::uint8_t* out, std::size_t size, std::uint64_t frameId,
                       std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  if (!Ramped(pixelFormat)) {
    // Formats whose rows are not one ramp shifted by a pixel per row are written row by row.
    FillPattern(out, size, frameId, width, height, pixelFormat);
    return;
  }
  const std::uint32_t bpp = BytesPerPixel(pixelFormat);
  // A width of 0 must leave here: rowBytes would be 0 and the row loop would never advance.
  if (width == 0 || size > ImageSize(width, height, pixelFormat)) return;
  const std::uint64_t period = Period(pixelFormat);
  if (width != width_ || pixelFormat != pixelFormat_ || ramp_.empty()) {
    // A row starts at most at pixel period - 1 and needs width more. For width 640 and period 256
    // the ramp has 896 pixels, and the last possible row covers 255 to 894.
    const auto rampPixels = static_cast<std::uint32_t>(width + period);
    ramp_.assign(std::size_t{rampPixels} * bpp, 0);
    detail::PatternRow(ramp_.data(), 0, 0, rampPixels, pixelFormat);
    width_ = width;
    pixelFormat_ = pixelFormat;
  }
  const std::size_t rowBytes = std::size_t{width} * bpp;
  std::size_t offset = 0;
  for (std::uint64_t y = 0; offset < size; ++y) {
    const std::size_t n = std::min(rowBytes, size - offset);
    std::memcpy(out + offset, ramp_.data() + ((y + frameId) % period) * bpp, n);
    offset += n;
  }
  // Written after the rows, which would otherwise cover it; low byte first.
  for (std::size_t i = 0; i < 8 && i < size; ++i)
    out[i] = static_cast<std::uint8_t>(frameId >> (8 * i));
}

}  // namespace kdsim

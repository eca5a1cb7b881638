#include "engine/PatternFill.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

void PatternFill::Fill(std::uint8_t* out, std::size_t size, std::uint64_t frameId,
                       std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  if (!Ramped(pixelFormat)) {
    // Formats whose rows are not one ramp shifted by a pixel per row are written row by row.
    FillPattern(out, size, frameId, width, height, pixelFormat);
    return;
  }
  const std::uint32_t bpp = BytesPerPixel(pixelFormat);
  if (width == 0 || size > ImageSize(width, height, pixelFormat)) return;
  const std::uint64_t period = Period(pixelFormat);
  if (width != width_ || pixelFormat != pixelFormat_ || ramp_.empty()) {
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
  for (std::size_t i = 0; i < 8 && i < size; ++i)
    out[i] = static_cast<std::uint8_t>(frameId >> (8 * i));
}

}  // namespace kdsim

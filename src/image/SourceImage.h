// A checked source image: where each line's pixels begin.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/PixelFormatTable.h"

namespace KdGenericDeviceAccess::detail {

// The pixels from `first` on, in the stream that begins at `base`.
struct PixelRun {
  const std::uint8_t* base;
  std::uint64_t first;
};

struct SourceImage {
  const PixelFormatEntry* entry = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t width = 0;
  std::size_t height = 0;
  // Bytes from one line to the next; 0 when the lines form one gapless stream.
  std::size_t stride = 0;

  PixelRun Line(std::size_t y) const noexcept {
    return stride ? PixelRun{data + y * stride, 0} : PixelRun{data, std::uint64_t{y} * width};
  }
  // The first byte of line y, for formats of whole bytes per pixel.
  const std::uint8_t* LineBytes(std::size_t y) const noexcept {
    const PixelRun run = Line(y);
    return run.base + run.first * (entry->info.bitsPerPixel / 8);
  }
};

}  // namespace KdGenericDeviceAccess::detail

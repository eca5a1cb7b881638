#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "PixelFormat.h"

namespace kdga {

// A frame as the camera delivered it: rows packed without padding, 16-bit samples in the
// machine's byte order.
struct ImageView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const PixelFormatInfo* format = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;  // bytes available at data
};

// The bytes a frame of that geometry and format needs.
std::size_t ImageBytes(std::uint32_t width, std::uint32_t height, const PixelFormatInfo& format);

// Writes the image as an 8- or 16-bit grey or 8-bit RGB PNG; throws ToolError on a format it
// does not take, a short frame or a file it cannot write.
void WritePng(const std::string& path, const ImageView& image);

}  // namespace kdga

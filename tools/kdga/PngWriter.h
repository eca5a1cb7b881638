#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PixelFormat.h"

namespace kdga {

// A frame as the camera delivered it: lines without padding (a packed format is one bit
// stream), in any format the library converts.
struct ImageView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const PixelFormatInfo* format = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;  // bytes available at data
};

// The bytes a frame of that geometry and format needs; 0 beyond the address space.
std::size_t ImageBytes(std::uint32_t width, std::uint32_t height, const PixelFormatInfo& format);

// Converts the frame by the library into the layout its format's entry names (channels and
// bit depth, 16-bit samples in the host's order), into `pixels`, whose memory is reused from
// call to call. False, with one library log line, when the library refuses.
bool ConvertImage(const ImageView& image, std::vector<std::uint8_t>& pixels);

// Writes the image as the PNG its format's entry names (converted by the library unless it
// is Mono8, Mono16 or RGB8 already); throws ToolError on a format it does not take, a short
// frame, a frame the library refuses to convert or a file it cannot write.
void WritePng(const std::string& path, const ImageView& image);

}  // namespace kdga

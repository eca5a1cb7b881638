#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdga {

// A pixel format by its standard name and 32-bit code, with the PNG the tool writes of it
// (through the library's converter: grey of more than 8 bits as 16-bit grey, colour and
// Bayer as 8-bit RGB).
struct PixelFormatInfo {
  const char* name;
  std::uint64_t code;
  int channels;  // of the PNG: 1 grey, 3 RGB; 0: not written as PNG
  int bitDepth;  // of the PNG: 8 or 16
};

// The format of that name or code; nullptr when the library's table does not hold it.
const PixelFormatInfo* FindPixelFormat(const std::string& name);
const PixelFormatInfo* FindPixelFormat(std::uint64_t code);
bool WritableAsPng(const PixelFormatInfo* format);
// The name of a code, or the code in hexadecimal when it has none here.
std::string PixelFormatName(std::uint64_t code);
// The names of every format written as PNG, in the library's table order.
std::vector<std::string> PngFormatNames();
// The refusal for a format the PNG writer does not take.
std::string UnsupportedFormatMessage(const std::string& name);

}  // namespace kdga

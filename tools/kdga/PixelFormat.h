#pragma once

#include <cstdint>
#include <string>

namespace kdga {

// A pixel format by its standard name and 32-bit code, with the layout the PNG writer needs.
struct PixelFormatInfo {
  const char* name;
  std::uint64_t code;
  int channels;  // 0: not written as PNG
  int bitDepth;
};

// The format of that name or code; nullptr when the tool does not know it.
const PixelFormatInfo* FindPixelFormat(const std::string& name);
const PixelFormatInfo* FindPixelFormat(std::uint64_t code);
bool WritableAsPng(const PixelFormatInfo* format);
// The name of a code, or the code in hexadecimal when it has none here.
std::string PixelFormatName(std::uint64_t code);
// The refusal for a format the PNG writer does not take.
std::string UnsupportedFormatMessage(const std::string& name);

}  // namespace kdga

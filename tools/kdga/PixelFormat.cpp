#include "PixelFormat.h"

#include <KdGenericDeviceAccess/ImageConverter.h>
#include <KdGenericDeviceAccess/PixelFormat.h>

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace kdga {
namespace {

namespace kda = KdGenericDeviceAccess;

// The PNG of one format: grey keeps up to 16 bits, everything else that converts is RGB8.
PixelFormatInfo PngLayout(const kda::CPixelFormatInfo& format) {
  PixelFormatInfo info{format.name, format.value, 0, 0};
  if (kda::CImageConverter::CanConvert(format.value, kda::CImageTarget::MONO16)) {
    info.channels = 1;
    info.bitDepth = format.bitsPerPixel > 8 ? 16 : 8;
  } else if (kda::CImageConverter::CanConvert(format.value, kda::CImageTarget::RGB8)) {
    info.channels = 3;
    info.bitDepth = 8;
  }
  return info;
}

// Built once from the library's table; the names point into it.
const std::vector<PixelFormatInfo>& Formats() {
  static const std::vector<PixelFormatInfo> formats = [] {
    std::vector<PixelFormatInfo> table;
    for (const auto& format : kda::CPixelFormat::GetAll()) table.push_back(PngLayout(format));
    return table;
  }();
  return formats;
}

}  // namespace

const PixelFormatInfo* FindPixelFormat(const std::string& name) {
  const kda::CPixelFormatInfo* format = kda::CPixelFormat::FindByName(name);
  return format ? FindPixelFormat(std::uint64_t{format->value}) : nullptr;
}

const PixelFormatInfo* FindPixelFormat(std::uint64_t code) {
  for (const auto& format : Formats()) {
    if (code == format.code) return &format;
  }
  return nullptr;
}

bool WritableAsPng(const PixelFormatInfo* format) {
  return format && format->channels > 0;
}

std::string PixelFormatName(std::uint64_t code) {
  if (const auto* format = FindPixelFormat(code)) return format->name;
  char text[24];
  std::snprintf(text, sizeof text, "0x%08" PRIX64, code);
  return text;
}

std::vector<std::string> PngFormatNames() {
  std::vector<std::string> names;
  for (const auto& format : Formats()) {
    if (WritableAsPng(&format)) names.emplace_back(format.name);
  }
  return names;
}

std::string UnsupportedFormatMessage(const std::string& name) {
  return "cannot write the pixel format '" + name +
         "' as PNG: the library cannot convert it to Mono8, Mono16 or RGB8";
}

}  // namespace kdga

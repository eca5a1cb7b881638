#include "PixelFormat.h"

#include <cinttypes>
#include <cstdio>

namespace kdga {
namespace {

constexpr PixelFormatInfo kFormats[] = {
    {"Mono8", 0x01080001, 1, 8},
    {"Mono16", 0x01100007, 1, 16},
    {"RGB8", 0x02180014, 3, 8},
    // Known, so that a refusal can name them, but not written.
    {"Mono10", 0x01100003, 0, 0},
    {"Mono12", 0x01100005, 0, 0},
    {"Mono14", 0x01100025, 0, 0},
    {"Mono10p", 0x010A0046, 0, 0},
    {"Mono12p", 0x010C0047, 0, 0},
    {"BGR8", 0x02180015, 0, 0},
    {"RGBa8", 0x02200016, 0, 0},
    {"BayerGR8", 0x01080008, 0, 0},
    {"BayerRG8", 0x01080009, 0, 0},
    {"BayerGB8", 0x0108000A, 0, 0},
    {"BayerBG8", 0x0108000B, 0, 0},
    {"YUV422_8", 0x02100032, 0, 0},
};

}  // namespace

const PixelFormatInfo* FindPixelFormat(const std::string& name) {
  for (const auto& format : kFormats) {
    if (name == format.name) return &format;
  }
  return nullptr;
}

const PixelFormatInfo* FindPixelFormat(std::uint64_t code) {
  for (const auto& format : kFormats) {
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

std::string UnsupportedFormatMessage(const std::string& name) {
  return "cannot write the pixel format '" + name + "' as PNG: only Mono8, Mono16 and RGB8";
}

}  // namespace kdga

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdga_test {

// A decoded PNG: rows packed, 16-bit samples little-endian (as the camera delivers them).
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 0;
  int bitDepth = 0;
  std::vector<std::uint8_t> pixels;
};

// Throws std::runtime_error when the file is not a PNG.
PngImage ReadPng(const std::string& path);

}  // namespace kdga_test

// Reading back the 8-bit grey PNG files the tool writes, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdgige::test {

struct GreyImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // rows without padding
};

// The picture, or nullopt when the file is not an 8-bit grey PNG (any other kind would be
// converted on reading, and the comparison would no longer be exact).
std::optional<GreyImage> ReadGreyPng(const std::string& path);

}  // namespace kdgige::test

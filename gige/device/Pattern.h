// The test pattern: byte i of the image data of the frame with (wire) block ID b is
// PatternByte(i + b % 256). Every frame is a window into one buffer computed once per geometry,
// and a receiver checks a frame with nothing but its block ID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kdgige::device {

constexpr std::size_t kPatternShifts = 256;

constexpr std::uint8_t PatternByte(std::uint64_t index) {
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(index) * 2654435761u) >> 24);
}

constexpr std::size_t PatternShift(std::uint64_t blockId) {
  return blockId % kPatternShifts;
}

// Bytes per pixel of the formats the device offers; nullopt for any other.
std::optional<std::uint32_t> BytesPerPixel(std::uint32_t pixelFormat);

// The shared buffer: `imageSize + kPatternShifts` pattern bytes.
std::vector<std::uint8_t> PatternBuffer(std::size_t imageSize);

// The index of the first byte that differs from the pattern of `blockId`, or nullopt.
std::optional<std::size_t> FirstPatternMismatch(const std::uint8_t* data, std::size_t size,
                                                std::uint64_t blockId);

}  // namespace kdgige::device

#include "Pattern.h"

#include <utility>

namespace kdgige::device {
namespace {

constexpr std::pair<std::uint32_t, std::uint32_t> kFormats[] = {
    {0x01080001, 1},  // Mono8
    {0x01100007, 2},  // Mono16
    {0x02180014, 3},  // RGB8
    {0x01080009, 1},  // BayerRG8
};

}  // namespace

std::optional<std::uint32_t> BytesPerPixel(std::uint32_t pixelFormat) {
  for (const auto& [format, bytes] : kFormats) {
    if (format == pixelFormat) return bytes;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> PatternBuffer(std::size_t imageSize) {
  std::vector<std::uint8_t> buffer(imageSize + kPatternShifts);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = PatternByte(i);
  return buffer;
}

std::optional<std::size_t> FirstPatternMismatch(const std::uint8_t* data, std::size_t size,
                                                std::uint64_t blockId) {
  const std::size_t shift = PatternShift(blockId);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != PatternByte(i + shift)) return i;
  }
  return std::nullopt;
}

}  // namespace kdgige::device

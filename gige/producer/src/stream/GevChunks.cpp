/*
 * Walks the buffer from its end, taking each chunk's trailing ID and length to find where that
 * chunk starts, then turns the list into buffer order.
 */
#include "stream/GevChunks.h"

#include <algorithm>

namespace kdgige {
namespace {

constexpr std::size_t kTag = 8;
constexpr std::size_t kMostChunks = 4096;

std::uint32_t Big32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         p[3];
}

}  // namespace

std::optional<std::vector<GenTL::SINGLE_CHUNK_DATA>> ParseGevChunks(const std::uint8_t* data,
                                                                    std::size_t size) {
  std::vector<GenTL::SINGLE_CHUNK_DATA> chunks;
  std::size_t end = size;
  while (end > 0) {
    if (end < kTag || chunks.size() == kMostChunks) return std::nullopt;
    const std::uint32_t id = Big32(data + end - kTag);
    const std::uint32_t length = Big32(data + end - 4);
    // Compared before subtracting, so end cannot wrap. With 20 bytes and a length of 12, end drops
    // to 0 and the loop stops; 13 is refused.
    if (length > end - kTag) return std::nullopt;
    end -= kTag + length;
    chunks.push_back({id, static_cast<std::ptrdiff_t>(end), length});
  }
  std::reverse(chunks.begin(), chunks.end());
  return chunks;
}

}  // namespace kdgige

#include "chunks/ChunkMemory.h"

#include <cstring>

#include "nodes/Node.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {
namespace {

std::optional<std::uint64_t> ParseChunkId(std::string_view text) {
  text = Trim(text);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

ChunkMemory::ChunkMemory(std::string_view chunkId) : id_(ParseChunkId(chunkId)) {}

void ChunkMemory::Bind(const std::uint8_t* data, std::size_t length) noexcept {
  data_ = data;
  length_ = data != nullptr ? length : 0;
}

void ChunkMemory::Read(const Node& port, void* out, std::int64_t address,
                       std::int64_t length) const {
  if (data_ == nullptr) port.ThrowAccess("holds no chunk data (no buffer with its chunk attached)");
  const auto start = static_cast<std::uint64_t>(address);
  const auto count = static_cast<std::uint64_t>(length);
  if (address < 0 || length < 0 || start > length_ || count > length_ - start)
    port.ThrowAccess("read outside its chunk of " + std::to_string(length_) + " bytes");
  if (count > 0) std::memcpy(out, data_ + start, static_cast<std::size_t>(count));
}

void ChunkMemory::Write(const Node& port) const {
  port.ThrowAccess("holds chunk data, which are read-only");
}

}  // namespace impl
}  // namespace GenApi

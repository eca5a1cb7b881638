#include "chunks/ChunkMemory.h"

#include <cstring>

#include "nodes/Node.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

ChunkMemory::ChunkMemory(std::string_view chunkId) : id_(ParseHexId(Trim(chunkId))) {}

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

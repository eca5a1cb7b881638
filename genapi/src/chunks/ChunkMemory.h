#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "GenApi/Types.h"

namespace GenApi {
namespace impl {

class Node;

// Where a chunk port's registers read from: the bytes of one chunk of the buffer the host
// attached, or nothing. Chunk data are the device's report on a frame: they are read-only.
class ChunkMemory {
 public:
  // A ChunkID that is no hexadecimal number (with or without 0x) matches no chunk.
  explicit ChunkMemory(std::string_view chunkId);

  const std::optional<std::uint64_t>& Id() const noexcept { return id_; }
  void Bind(const std::uint8_t* data, std::size_t length) noexcept;
  void Unbind() noexcept { Bind(nullptr, 0); }

  EAccessMode Access() const noexcept { return data_ != nullptr ? RO : NA; }
  // Raises AccessException without a chunk, or for bytes outside it.
  void Read(const Node& port, void* out, std::int64_t address, std::int64_t length) const;
  [[noreturn]] void Write(const Node& port) const;

 private:
  std::optional<std::uint64_t> id_;
  const std::uint8_t* data_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace impl
}  // namespace GenApi

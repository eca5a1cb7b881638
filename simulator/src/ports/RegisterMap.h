// A byte-addressed register map made of blocks: plain memory or registers backed by functions.
// An access must lie inside one block; anything else answers GC_ERR_INVALID_ADDRESS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <GenTL/GenTL.h>

namespace kdsim {

class RegisterMap {
 public:
  // offset is relative to the block's base; the range is inside the block.
  using Reader =
      std::function<GenTL::GC_ERROR(std::uint64_t offset, std::uint8_t* out, std::size_t size)>;
  using Writer = std::function<GenTL::GC_ERROR(std::uint64_t offset, const std::uint8_t* in,
                                               std::size_t size)>;

  void AddBlock(std::uint64_t base, std::uint64_t size, Reader read, Writer write);
  // Plain memory owned by the map, zero-filled.
  void AddMemory(std::uint64_t base, std::size_t size);
  // Plain memory that outlives the map (the caller keeps `storage` alive and its size fixed).
  void AddExternalMemory(std::uint64_t base, std::vector<std::uint8_t>* storage);

  GenTL::GC_ERROR Read(std::uint64_t address, void* out, std::size_t size) const;
  GenTL::GC_ERROR Write(std::uint64_t address, const void* in, std::size_t size);

 private:
  struct Block {
    std::uint64_t base;
    std::uint64_t size;
    Reader read;
    Writer write;
  };
  const Block* Find(std::uint64_t address, std::size_t size) const;

  std::vector<Block> blocks_;
};

}  // namespace kdsim

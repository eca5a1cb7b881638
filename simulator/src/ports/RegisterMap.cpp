#include "ports/RegisterMap.h"

#include <cstring>

namespace kdsim {

void RegisterMap::AddBlock(std::uint64_t base, std::uint64_t size, Reader read, Writer write) {
  blocks_.push_back(Block{base, size, std::move(read), std::move(write)});
}

void RegisterMap::AddMemory(std::uint64_t base, std::size_t size) {
  auto memory = std::make_shared<std::vector<std::uint8_t>>(size, 0);
  AddBlock(
      base, size,
      [memory](std::uint64_t off, std::uint8_t* out, std::size_t n) {
        std::memcpy(out, memory->data() + off, n);
        return GenTL::GC_ERR_SUCCESS;
      },
      [memory](std::uint64_t off, const std::uint8_t* in, std::size_t n) {
        std::memcpy(memory->data() + off, in, n);
        return GenTL::GC_ERR_SUCCESS;
      });
}

void RegisterMap::AddExternalMemory(std::uint64_t base, std::vector<std::uint8_t>* storage) {
  AddBlock(
      base, storage->size(),
      [storage](std::uint64_t off, std::uint8_t* out, std::size_t n) {
        std::memcpy(out, storage->data() + off, n);
        return GenTL::GC_ERR_SUCCESS;
      },
      [storage](std::uint64_t off, const std::uint8_t* in, std::size_t n) {
        std::memcpy(storage->data() + off, in, n);
        return GenTL::GC_ERR_SUCCESS;
      });
}

const RegisterMap::Block* RegisterMap::Find(std::uint64_t address, std::size_t size) const {
  for (const Block& b : blocks_) {
    if (address < b.base) continue;
    const std::uint64_t offset = address - b.base;
    if (offset < b.size && size <= b.size - offset) return &b;
  }
  return nullptr;
}

GenTL::GC_ERROR RegisterMap::Read(std::uint64_t address, void* out, std::size_t size) const {
  const Block* b = Find(address, size);
  if (b == nullptr) return GenTL::GC_ERR_INVALID_ADDRESS;
  if (size == 0) return GenTL::GC_ERR_SUCCESS;
  return b->read(address - b->base, static_cast<std::uint8_t*>(out), size);
}

GenTL::GC_ERROR RegisterMap::Write(std::uint64_t address, const void* in, std::size_t size) {
  const Block* b = Find(address, size);
  if (b == nullptr) return GenTL::GC_ERR_INVALID_ADDRESS;
  if (size == 0) return GenTL::GC_ERR_SUCCESS;
  return b->write(address - b->base, static_cast<const std::uint8_t*>(in), size);
}

}  // namespace kdsim

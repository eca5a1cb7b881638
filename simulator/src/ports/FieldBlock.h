// A block of registers computed on every access: each field reads its current value from the
// producer's state and, when writable, applies a new one. Bytes between fields read 0 and
// ignore writes. A write that touches a read-only field is refused as a whole; a write that
// covers part of a field changes only those bytes of its current value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "ports/RegisterMap.h"

namespace kdsim {

class FieldBlock {
 public:
  // Zero-terminated text, cut to size - 1 bytes.
  FieldBlock& Text(std::uint32_t offset, std::uint32_t size, std::function<std::string()> get);
  FieldBlock& UInt32(std::uint32_t offset, std::function<std::uint32_t()> get,
                     std::function<GenTL::GC_ERROR(std::uint32_t)> set = {});
  FieldBlock& UInt64(std::uint32_t offset, std::function<std::uint64_t()> get);
  // Reads 0; writing a non-zero value runs the command.
  FieldBlock& Command(std::uint32_t offset, std::function<GenTL::GC_ERROR()> run);

  // Adds the block to the map at base, `size` bytes long; the fields must lie inside it.
  void Install(RegisterMap& map, std::uint64_t base, std::uint64_t size) const;

 private:
  struct Field {
    std::uint32_t offset;
    std::uint32_t size;
    std::function<void(std::uint8_t* out)> read;                   // size bytes, zeroed before
    std::function<GenTL::GC_ERROR(const std::uint8_t* in)> write;  // empty: read-only
  };
  FieldBlock& Add(Field field);

  std::shared_ptr<std::vector<Field>> fields_ = std::make_shared<std::vector<Field>>();
};

}  // namespace kdsim

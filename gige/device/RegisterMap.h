// The device's readable address space: the bootstrap block, the feature registers and the
// description, each a region of big-endian bytes. Reads are plain byte copies; what a write
// does is the device's business (GevDevice), which stores through Set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kdgige::device {

class RegisterMap {
 public:
  RegisterMap();

  // Copies `count` bytes at `address` into out; false when any byte lies outside a region.
  bool Read(std::uint32_t address, std::size_t count, std::uint8_t* out) const;
  std::uint32_t Get(std::uint32_t address) const;  // 0 outside every region
  void Set(std::uint32_t address, std::uint32_t value);
  void SetText(std::uint32_t address, const std::string& text, std::size_t width);
  void SetBytes(std::uint32_t address, const std::uint8_t* data, std::size_t size);
  // The description region now holds exactly `size` bytes (rounded up to whole words).
  void ResizeDescription(std::size_t size);

 private:
  struct Region {
    std::uint32_t base;
    std::vector<std::uint8_t> bytes;
  };
  const Region* Find(std::uint32_t address, std::size_t count) const;
  Region* Find(std::uint32_t address, std::size_t count);

  std::vector<Region> regions_;
};

}  // namespace kdgige::device

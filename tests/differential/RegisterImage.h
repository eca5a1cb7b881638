#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace differential {

// The register space both engines read: all zero, or a pseudo-random fill that is a pure
// function of (seed, address), so any 64-bit address reads the same byte on either side
// without storing anything.
class RegisterImage {
 public:
  explicit RegisterImage(std::uint64_t seed) : seed_(seed) {}

  std::string Name() const { return seed_ == 0 ? "zero" : "seed" + std::to_string(seed_); }

  void Read(void* buffer, std::uint64_t address, std::uint64_t length) const {
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (seed_ == 0) {
      std::memset(out, 0, length);
      return;
    }
    for (std::uint64_t i = 0; i < length; ++i) out[i] = ByteAt(address + i);
  }

 private:
  std::uint8_t ByteAt(std::uint64_t address) const {
    // splitmix64 of the 8-byte word holding the address
    std::uint64_t z = seed_ * 0x9E3779B97F4A7C15ull + (address >> 3);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint8_t>(z >> (8 * (address & 7)));
  }

  std::uint64_t seed_;
};

}  // namespace differential

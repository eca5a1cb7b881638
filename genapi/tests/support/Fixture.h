#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Load.h"

namespace genapi_test {

// Bytes put into the register space before a construct is read or written.
struct Poke {
  std::uint64_t address;
  std::vector<std::uint8_t> bytes;
};

// A fixture description loaded over a register image.
struct FixtureMap : LoadedMap {
  FixtureMap(const char* fixture, const std::vector<Poke>& image)
      : LoadedMap(ReadFile(FixturePath(fixture))) {
    for (const Poke& poke : image) port.Poke(poke.address, poke.bytes.data(), poke.bytes.size());
  }
  GenApi::INode& Must(const char* name) {
    GenApi::INode* node = Node(name);
    if (!node) throw std::runtime_error(std::string("no node ") + name);
    return *node;
  }
};

inline std::int64_t Mode(GenApi::EAccessMode mode) {
  return static_cast<std::int64_t>(mode);
}

inline std::vector<std::uint8_t> LE32(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

}  // namespace genapi_test

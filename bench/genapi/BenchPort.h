#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GenApi/GenApi.h"

namespace genapi_bench {

// A flat register space that counts its calls; as cheap as a port can be, so that what a
// benchmark measures is the engine.
class CountingPort : public GenApi::IPort {
 public:
  explicit CountingPort(std::size_t size = 1 << 16) : memory_(size, 0) {}
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    ++reads;
    std::memcpy(buffer, memory_.data() + Offset(address, length), static_cast<std::size_t>(length));
  }
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override {
    ++writes;
    std::memcpy(memory_.data() + Offset(address, length), buffer, static_cast<std::size_t>(length));
  }
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

  std::uint64_t reads = 0;
  std::uint64_t writes = 0;

 private:
  // Addresses beyond the space fold back into it (real descriptions use 64-bit bus addresses).
  std::size_t Offset(std::int64_t address, std::int64_t length) const {
    std::size_t size = memory_.size() - static_cast<std::size_t>(length);
    return static_cast<std::size_t>(address) % (size + 1);
  }
  std::vector<std::uint8_t> memory_;
};

inline std::string Describe(const std::string& body) {
  return "<RegisterDescription ModelName=\"Bench\" VendorName=\"Bench\" "
         "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n" +
         body + "\n<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

}  // namespace genapi_bench

#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "GenApi/IPort.h"

namespace genapi_test {

// A register space for tests: every address reads zero until written. Sparse (4 KiB pages),
// so descriptions with 64-bit bus addresses work; counts reads and writes.
class MemoryPort : public GenApi::IPort {
 public:
  void Read(void* buffer, std::int64_t address, std::int64_t length) override {
    ++reads;
    std::lock_guard<std::mutex> guard(mutex_);
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t i = 0; i < length; ++i)
      out[i] = ByteAt(static_cast<std::uint64_t>(address + i));
  }
  void Write(const void* buffer, std::int64_t address, std::int64_t length) override {
    ++writes;
    std::lock_guard<std::mutex> guard(mutex_);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    for (std::int64_t i = 0; i < length; ++i) Page(static_cast<std::uint64_t>(address + i)) = in[i];
  }
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }

  // Test set-up: puts bytes into the space without counting an access.
  void Poke(std::uint64_t address, const void* data, std::size_t length) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto* in = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) Page(address + i) = in[i];
  }
  std::uint8_t Peek(std::uint64_t address) {
    std::lock_guard<std::mutex> guard(mutex_);
    return ByteAt(address);
  }

  std::atomic<int> reads{0};
  std::atomic<int> writes{0};

 private:
  std::uint8_t ByteAt(std::uint64_t address) const {
    auto it = pages_.find(address >> 12);
    return it == pages_.end() ? 0 : it->second[address & 4095];
  }
  std::uint8_t& Page(std::uint64_t address) {
    auto& page = pages_[address >> 12];
    return page[address & 4095];
  }

  std::mutex mutex_;
  std::unordered_map<std::uint64_t, std::array<std::uint8_t, 4096>> pages_;
};

}  // namespace genapi_test

// Loads one variant of the fake port producer and drives it through its control functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FakePortControl.h"
#include "frame/ProducerLibrary.h"

namespace kdga_test {

class FakePort {
 public:
  // Loads the module at `path` and resets its state.
  explicit FakePort(const char* path);

  const KdGenericDeviceAccess::detail::LibraryShare& Library() const { return library_; }
  // The port handle the tests hand to the library.
  static void* Handle() { return reinterpret_cast<void*>(0x5eed); }

  void SetUrl(const std::string& url, std::size_t reportedSize = FAKEPORT_SIZE_OF_URL) const;
  void SetRegisters(std::uint64_t address, const void* data, std::size_t size) const;
  void SetRegisters(std::uint64_t address, const std::string& bytes) const {
    SetRegisters(address, bytes.data(), bytes.size());
  }
  void SetRegisters(std::uint64_t address, const std::vector<std::uint8_t>& bytes) const {
    SetRegisters(address, bytes.data(), bytes.size());
  }
  std::vector<std::uint8_t> GetRegisters(std::uint64_t address, std::size_t size) const;
  // Serves `description` as a plain local description at `address`.
  void ServeLocal(const std::string& description, std::uint64_t address = 0x10000) const;
  void Inject(const char* entryPoint, int callNumber, std::int32_t result) const;
  void SetFailedReadFill(int fill) const;
  void SetReadReportLimit(std::size_t limit) const;
  int Calls(const char* entryPoint) const;
  void* LastPortHandle() const;

 private:
  template <typename Function>
  Function Control(const char* name) const;

  KdGenericDeviceAccess::detail::LibraryShare library_;
};

}  // namespace kdga_test

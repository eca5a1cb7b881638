#include "FakePort.h"

#include <cstdio>
#include <stdexcept>

namespace kdga_test {

FakePort::FakePort(const char* path)
    : library_(KdGenericDeviceAccess::detail::ProducerLibrary::Load(path)) {
  if (!library_) throw std::runtime_error(std::string("cannot load ") + path);
  Control<decltype(&FakePort_Reset)>("FakePort_Reset")();
}

template <typename Function>
Function FakePort::Control(const char* name) const {
  auto function = reinterpret_cast<Function>(library_->Symbol(name));
  if (!function) throw std::runtime_error(std::string("fake port lacks ") + name);
  return function;
}

void FakePort::SetUrl(const std::string& url, std::size_t reportedSize) const {
  Control<decltype(&FakePort_SetUrl)>("FakePort_SetUrl")(url.c_str(), reportedSize);
}

void FakePort::SetRegisters(std::uint64_t address, const void* data, std::size_t size) const {
  Control<decltype(&FakePort_SetRegisters)>("FakePort_SetRegisters")(address, data, size);
}

std::vector<std::uint8_t> FakePort::GetRegisters(std::uint64_t address, std::size_t size) const {
  std::vector<std::uint8_t> bytes(size);
  if (!Control<decltype(&FakePort_GetRegisters)>("FakePort_GetRegisters")(address, bytes.data(),
                                                                          size)) {
    throw std::runtime_error("registers not mapped");
  }
  return bytes;
}

void FakePort::ServeLocal(const std::string& description, std::uint64_t address) const {
  SetRegisters(address, description);
  char url[96];
  std::snprintf(url, sizeof url, "local:Device.xml;%llX;%zX",
                static_cast<unsigned long long>(address), description.size());
  SetUrl(url);
}

void FakePort::Inject(const char* entryPoint, int callNumber, std::int32_t result) const {
  Control<decltype(&FakePort_InjectResult)>("FakePort_InjectResult")(entryPoint, callNumber,
                                                                     result);
}

void FakePort::SetFailedReadFill(int fill) const {
  Control<decltype(&FakePort_SetFailedReadFill)>("FakePort_SetFailedReadFill")(fill);
}

void FakePort::SetReadReportLimit(std::size_t limit) const {
  Control<decltype(&FakePort_SetReadReportLimit)>("FakePort_SetReadReportLimit")(limit);
}

int FakePort::Calls(const char* entryPoint) const {
  return Control<decltype(&FakePort_CallCount)>("FakePort_CallCount")(entryPoint);
}

void* FakePort::LastPortHandle() const {
  return Control<decltype(&FakePort_LastPortHandle)>("FakePort_LastPortHandle")();
}

}  // namespace kdga_test

// A tiny producer library that offers only the port entry points, over an in-memory register
// space. Compile definitions leave entry points out: FAKEPORT_NO_URLINFO, FAKEPORT_NO_URL,
// FAKEPORT_NO_READ, FAKEPORT_NO_WRITE.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "FakePortControl.h"

#define FAKEPORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Injection {
  int callNumber;
  std::int32_t result;
};

struct State {
  std::mutex mutex;
  std::string url;
  std::size_t urlSize = 0;
  std::map<std::uint64_t, std::vector<std::uint8_t>> blocks;
  std::map<std::string, std::vector<Injection>> injections;
  std::map<std::string, int> calls;
  int failedReadFill = -1;
  std::size_t readReportLimit = static_cast<std::size_t>(-1);
  void* lastPort = nullptr;
};

State& TheState() {
  static State state;
  return state;
}

// Counts the call and answers the injected result for it, or 0 to go on.
std::int32_t Enter(State& s, const char* entryPoint, void* port) {
  s.lastPort = port;
  const int number = ++s.calls[entryPoint];
  for (const Injection& injection : s.injections[entryPoint]) {
    if (injection.callNumber == 0 || injection.callNumber == number) return injection.result;
  }
  return GenTL::GC_ERR_SUCCESS;
}

// The block holding [address, address + size), or nullptr.
std::uint8_t* Locate(State& s, std::uint64_t address, std::size_t size) {
  auto it = s.blocks.upper_bound(address);
  if (it == s.blocks.begin()) return nullptr;
  --it;
  const std::uint64_t offset = address - it->first;
  if (offset > it->second.size() || size > it->second.size() - offset) return nullptr;
  return it->second.data() + offset;
}

std::int32_t AnswerUrl(State& s, void* buffer, std::size_t* size) {
  if (size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (buffer == nullptr) {
    *size = s.urlSize;
    return GenTL::GC_ERR_SUCCESS;
  }
  if (*size < s.urlSize) return GenTL::GC_ERR_BUFFER_TOO_SMALL;
  std::memset(buffer, 0, s.urlSize);
  std::memcpy(buffer, s.url.data(), std::min(s.url.size(), s.urlSize));
  *size = s.urlSize;
  return GenTL::GC_ERR_SUCCESS;
}

}  // namespace

FAKEPORT_EXPORT void FakePort_Reset() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.url.clear();
  s.urlSize = 0;
  s.blocks.clear();
  s.injections.clear();
  s.calls.clear();
  s.failedReadFill = -1;
  s.readReportLimit = static_cast<std::size_t>(-1);
  s.lastPort = nullptr;
}

FAKEPORT_EXPORT void FakePort_SetUrl(const char* url, std::size_t reportedSize) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.url = url;
  s.urlSize = reportedSize == FAKEPORT_SIZE_OF_URL ? s.url.size() + 1 : reportedSize;
}

FAKEPORT_EXPORT void FakePort_SetRegisters(std::uint64_t address, const void* data,
                                           std::size_t size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (std::uint8_t* existing = Locate(s, address, size)) {
    std::memcpy(existing, data, size);
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  s.blocks[address] = std::vector<std::uint8_t>(bytes, bytes + size);
}

FAKEPORT_EXPORT bool FakePort_GetRegisters(std::uint64_t address, void* data, std::size_t size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  const std::uint8_t* block = Locate(s, address, size);
  if (block == nullptr) return false;
  std::memcpy(data, block, size);
  return true;
}

FAKEPORT_EXPORT void FakePort_InjectResult(const char* entryPoint, int callNumber,
                                           std::int32_t result) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  const int base = s.calls[entryPoint];
  s.injections[entryPoint].push_back({callNumber == 0 ? 0 : base + callNumber, result});
}

FAKEPORT_EXPORT void FakePort_SetFailedReadFill(int fill) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.failedReadFill = fill;
}

FAKEPORT_EXPORT void FakePort_SetReadReportLimit(std::size_t limit) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.readReportLimit = limit;
}

FAKEPORT_EXPORT int FakePort_CallCount(const char* entryPoint) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.calls[entryPoint];
}

FAKEPORT_EXPORT void* FakePort_LastPortHandle() {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.lastPort;
}

#ifndef FAKEPORT_NO_URL
FAKEPORT_EXPORT GenTL::GC_ERROR GCGetPortURL(GenTL::PORT_HANDLE port, char* url,
                                             std::size_t* size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (const std::int32_t injected = Enter(s, "GCGetPortURL", port)) return injected;
  return AnswerUrl(s, url, size);
}
#endif

#ifndef FAKEPORT_NO_URLINFO
FAKEPORT_EXPORT GenTL::GC_ERROR GCGetPortURLInfo(GenTL::PORT_HANDLE port, std::uint32_t index,
                                                 std::int32_t command, GenTL::INFO_DATATYPE* type,
                                                 void* buffer, std::size_t* size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (const std::int32_t injected = Enter(s, "GCGetPortURLInfo", port)) return injected;
  if (index != 0) return GenTL::GC_ERR_INVALID_INDEX;
  if (command != GenTL::URL_INFO_URL) return GenTL::GC_ERR_NOT_IMPLEMENTED;
  if (type != nullptr) *type = GenTL::INFO_DATATYPE_STRING;
  return AnswerUrl(s, buffer, size);
}
#endif

#ifndef FAKEPORT_NO_READ
FAKEPORT_EXPORT GenTL::GC_ERROR GCReadPort(GenTL::PORT_HANDLE port, std::uint64_t address,
                                           void* buffer, std::size_t* size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::int32_t result = Enter(s, "GCReadPort", port);
  const std::uint8_t* block = Locate(s, address, *size);
  if (result == GenTL::GC_ERR_SUCCESS && block == nullptr) result = GenTL::GC_ERR_INVALID_ADDRESS;
  if (result != GenTL::GC_ERR_SUCCESS) {
    if (s.failedReadFill >= 0) std::memset(buffer, s.failedReadFill, *size);
    return result;
  }
  std::memcpy(buffer, block, *size);
  *size = std::min(*size, s.readReportLimit);
  return GenTL::GC_ERR_SUCCESS;
}
#endif

#ifndef FAKEPORT_NO_WRITE
FAKEPORT_EXPORT GenTL::GC_ERROR GCWritePort(GenTL::PORT_HANDLE port, std::uint64_t address,
                                            const void* buffer, std::size_t* size) {
  State& s = TheState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (const std::int32_t injected = Enter(s, "GCWritePort", port)) return injected;
  std::uint8_t* block = Locate(s, address, *size);
  if (block == nullptr) return GenTL::GC_ERR_INVALID_ADDRESS;
  std::memcpy(block, buffer, *size);
  return GenTL::GC_ERR_SUCCESS;
}
#endif

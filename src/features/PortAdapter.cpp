#include "PortAdapter.h"

#include <cstdio>
#include <string>

#include "KdGenericDeviceAccess/TransportException.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {

CTransportLayer::CTransportLayer(void* portHandle, LibraryShare library) noexcept
    : portHandle_(portHandle), library_(std::move(library)) {
  RunOperation("CTransportLayer ctor", [&] {
    read_ = ResolveEntryPoint<GenTL::PGCReadPort>(library_, "GCReadPort");
    if (!read_) {
      ReportMissingEntryPoint("GCReadPort");
      return;  // GCWritePort is not looked for then
    }
    write_ = ResolveEntryPoint<GenTL::PGCWritePort>(library_, "GCWritePort");
    if (!write_) ReportMissingEntryPoint("GCWritePort");
  });
}

namespace {

// The failure as the exception tells it: the port operation, where, and why.
CTransportException TransportFailure(const char* operation, std::int64_t address,
                                     std::int64_t length, const std::string& why) {
  char at[24];
  std::snprintf(at, sizeof at, "0x%llX",
                static_cast<unsigned long long>(static_cast<std::uint64_t>(address)));
  return CTransportException(operation, std::string(operation) + " of " + std::to_string(length) +
                                            " bytes at address " + at + " failed: " + why);
}

// One port call: a non-zero result is reported and raised as CTransportException(operation);
// any other failure is reported under the context and raised again. A missing entry point was
// reported at construction and raises without a further line.
template <class EntryPoint, class Buffer>
void CallPort(EntryPoint entryPoint, const char* entryName, std::string_view context,
              const char* operation, void* portHandle, Buffer buffer, std::int64_t address,
              std::int64_t length) {
  if (!entryPoint)
    throw TransportFailure(operation, address, length,
                           std::string("the producer has no ") + entryName);
  try {
    std::size_t size = static_cast<std::size_t>(length);
    const GenTL::GC_ERROR result =
        entryPoint(portHandle, static_cast<std::uint64_t>(address), buffer, &size);
    if (result != GenTL::GC_ERR_SUCCESS) {
      ReportGenTLError(result, entryName, context);
      throw TransportFailure(
          operation, address, length,
          std::string(entryName) + " answered GenTL error " + std::to_string(result));
    }
  } catch (const CTransportException&) {
    throw;
  } catch (...) {
    ReportCaughtFailure(context);
    throw;
  }
}

}  // namespace

// A failed read raises: the buffer holds no register content, and GenApi must neither use nor
// cache it.
void CTransportLayer::Read(void* buffer, std::int64_t address, std::int64_t length) {
  CallPort(read_, "GCReadPort", "CTransportLayer Read", "Read", portHandle_, buffer, address,
           length);
}

// Without the entry point nothing is written, and GenApi must not take the value as stored.
void CTransportLayer::Write(const void* buffer, std::int64_t address, std::int64_t length) {
  CallPort(write_, "GCWritePort", "CTransportLayer Write", "Write", portHandle_, buffer, address,
           length);
}

}  // namespace KdGenericDeviceAccess::detail

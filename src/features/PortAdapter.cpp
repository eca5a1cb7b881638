#include "PortAdapter.h"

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

void CTransportLayer::Read(void* buffer, std::int64_t address, std::int64_t length) {
  static constexpr std::string_view kContext = "CTransportLayer Read";
  RunOperation(kContext, [&] {
    // Without the entry point (already reported at construction) the buffer stays as it is.
    if (!read_) return;
    std::size_t size = static_cast<std::size_t>(length);
    const GenTL::GC_ERROR result =
        read_(portHandle_, static_cast<std::uint64_t>(address), buffer, &size);
    if (result != GenTL::GC_ERR_SUCCESS) ReportGenTLError(result, "GCReadPort", kContext);
  });
}

void CTransportLayer::Write(const void* buffer, std::int64_t address, std::int64_t length) {
  static constexpr std::string_view kContext = "CTransportLayer Write";
  // Without the entry point (already reported at construction) nothing is written, and GenApi
  // must not take the value as stored.
  if (!write_) throw CTransportException("Write");
  try {
    std::size_t size = static_cast<std::size_t>(length);
    const GenTL::GC_ERROR result =
        write_(portHandle_, static_cast<std::uint64_t>(address), buffer, &size);
    if (result != GenTL::GC_ERR_SUCCESS) {
      ReportGenTLError(result, "GCWritePort", kContext);
      throw CTransportException("Write");
    }
  } catch (const CTransportException&) {
    throw;
  } catch (...) {
    ReportCaughtFailure(kContext);
    throw;
  }
}

}  // namespace KdGenericDeviceAccess::detail

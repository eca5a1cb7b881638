// GCReadPort, GCWritePort, GCGetPortURL and GCGetPortURLInfo on every module port.
#include "GenTL.h"
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "ports/PortDescription.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// The TL, interface, device, remote device and stream handles are ports; buffers are not.
Module* FindPort(State& s, void* handle) {
  Module* m = FindAnyModule(s, handle);
  return m != nullptr && m->kind != Kind::Buffer ? m : nullptr;
}

bool ReadOnlyRemote(const Module& port) {
  return port.kind == Kind::RemotePort &&
         static_cast<const RemotePort&>(port).device->access == DEVICE_ACCESS_READONLY;
}

}  // namespace

KDSIM_EXPORT GC_ERROR GCReadPort(PORT_HANDLE hPort, std::uint64_t iAddress, void* pBuffer,
                                 std::size_t* piSize) {
  return RunInitialized(Ep::GCReadPort, {{iAddress}}, [&](State& s, Lock&) -> GC_ERROR {
    Module* port = FindPort(s, hPort);
    if (port == nullptr) return GC_ERR_INVALID_HANDLE;
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    const GC_ERROR rc = port->registers.Read(iAddress, pBuffer, *piSize);
    if (rc != GC_ERR_SUCCESS) *piSize = 0;
    return rc;
  });
}

KDSIM_EXPORT GC_ERROR GCWritePort(PORT_HANDLE hPort, std::uint64_t iAddress, const void* pBuffer,
                                  std::size_t* piSize) {
  return RunInitialized(Ep::GCWritePort, {{iAddress}}, [&](State& s, Lock&) -> GC_ERROR {
    Module* port = FindPort(s, hPort);
    if (port == nullptr) return GC_ERR_INVALID_HANDLE;
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    const GC_ERROR rc = ReadOnlyRemote(*port) ? GC_ERR_ACCESS_DENIED
                                              : port->registers.Write(iAddress, pBuffer, *piSize);
    if (rc != GC_ERR_SUCCESS) *piSize = 0;
    return rc;
  });
}

KDSIM_EXPORT GC_ERROR GCGetPortURL(PORT_HANDLE hPort, char* sURL, std::size_t* piSize) {
  return RunInitialized(Ep::GCGetPortURL, {}, [&](State& s, Lock&) -> GC_ERROR {
    Module* port = FindPort(s, hPort);
    if (port == nullptr) return GC_ERR_INVALID_HANDLE;
    return Answer(InfoValue::String(DescriptionUrl(*port)), {nullptr, sURL, piSize});
  });
}

KDSIM_EXPORT GC_ERROR GCGetPortURLInfo(PORT_HANDLE hPort, std::uint32_t iURLIndex,
                                       std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       std::size_t* piSize) {
  const CallArgs args{{iURLIndex, std::uint64_t(iInfoCmd)}};
  return RunInitialized(Ep::GCGetPortURLInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    Module* port = FindPort(s, hPort);
    if (port == nullptr) return GC_ERR_INVALID_HANDLE;
    if (iURLIndex != 0) return GC_ERR_INVALID_INDEX;
    if (iInfoCmd != URL_INFO_URL) return GC_ERR_INVALID_PARAMETER;
    return Answer(InfoValue::String(DescriptionUrl(*port)), {piType, pBuffer, piSize});
  });
}

static_assert(std::is_same_v<decltype(&GCReadPort), PGCReadPort>);
static_assert(std::is_same_v<decltype(&GCWritePort), PGCWritePort>);
static_assert(std::is_same_v<decltype(&GCGetPortURL), PGCGetPortURL>);
static_assert(std::is_same_v<decltype(&GCGetPortURLInfo), PGCGetPortURLInfo>);

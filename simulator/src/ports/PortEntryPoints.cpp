// GCReadPort, GCWritePort, GCGetPortURL and GCGetPortURLInfo on every module port.
#include <cstdio>
#include <optional>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "hostile/Lies.h"
#include "ports/Descriptions.h"
#include "ports/PortUrls.h"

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

// A local URL as some producers in the field write it: lower-case hexadecimal, a query after
// the length, and one zero more in its size.
PortUrl WithLowerHexQuery(PortUrl url) {
  if (!url.address || !url.size || !url.fileName) return url;
  char fields[64];
  std::snprintf(fields, sizeof fields, ";%llx;%llx?SchemaVersion=1.0.0",
                static_cast<unsigned long long>(*url.address),
                static_cast<unsigned long long>(*url.size));
  url.text = "local:" + *url.fileName + fields;
  url.extraZero = true;
  return url;
}

// Some producers cannot tell the image size before a stream of the device is open.
bool PayloadSizeUnknown(const State& s, const Module& port, std::uint64_t address,
                        std::size_t size) {
  if (!s.world.Quirk(KDSIM_QUIRK_READS_NEED_STREAM) || port.kind != Kind::RemotePort) return false;
  const auto& remote = static_cast<const RemotePort&>(port);
  return remote.device->model->openStreams.empty() && address < KDSIM_REG_PAYLOAD_SIZE + 4 &&
         KDSIM_REG_WIDTH < address + size;
}

PortUrl CurrentUrl(const State& s, const Module& port) {
  PortUrl url = UrlOf(port.kind, s.world.portUrls[static_cast<std::size_t>(port.kind)]);
  return s.world.Quirk(KDSIM_QUIRK_URL_LOWER_HEX) ? WithLowerHexQuery(std::move(url)) : url;
}

InfoValue UrlText(const PortUrl& url) {
  if (url.empty) return InfoValue::Bytes(INFO_DATATYPE_STRING, "", 0);
  if (url.extraZero) {
    const std::string zeros = url.text + std::string(2, '\0');
    return InfoValue::Bytes(INFO_DATATYPE_STRING, zeros.data(), zeros.size());
  }
  return InfoValue::String(url.text);
}

using UrlInfo = std::optional<InfoValue> (*)(const PortUrl&, const Description&);

template <typename T>
std::optional<InfoValue> Maybe(const std::optional<T>& value, InfoValue (*make)(T)) {
  if (!value) return std::nullopt;
  return make(*value);
}

struct UrlInfoEntry {
  std::int32_t cmd;
  UrlInfo get;
};

const UrlInfoEntry kUrlInfo[] = {
    {URL_INFO_URL, [](const PortUrl& u, const Description&) { return std::optional(UrlText(u)); }},
    {URL_INFO_SCHEMA_VER_MAJOR,
     [](const PortUrl&, const Description& d) {
       return std::optional(InfoValue::Int32(d.schemaMajor));
     }},
    {URL_INFO_SCHEMA_VER_MINOR,
     [](const PortUrl&, const Description& d) {
       return std::optional(InfoValue::Int32(d.schemaMinor));
     }},
    {URL_INFO_FILE_VER_MAJOR,
     [](const PortUrl&, const Description& d) {
       return std::optional(InfoValue::Int32(d.fileMajor));
     }},
    {URL_INFO_FILE_VER_MINOR,
     [](const PortUrl&, const Description& d) {
       return std::optional(InfoValue::Int32(d.fileMinor));
     }},
    {URL_INFO_FILE_VER_SUBMINOR,
     [](const PortUrl&, const Description& d) {
       return std::optional(InfoValue::Int32(d.fileSubMinor));
     }},
    {URL_INFO_FILE_SHA1_HASH,
     [](const PortUrl&, const Description&) -> std::optional<InfoValue> { return std::nullopt; }},
    {URL_INFO_FILE_REGISTER_ADDRESS,
     [](const PortUrl& u, const Description&) { return Maybe(u.address, InfoValue::UInt64); }},
    {URL_INFO_FILE_SIZE,
     [](const PortUrl& u, const Description&) { return Maybe(u.size, InfoValue::UInt64); }},
    {URL_INFO_SCHEME,
     [](const PortUrl& u, const Description&) { return Maybe(u.scheme, InfoValue::Int32); }},
    {URL_INFO_FILENAME,
     [](const PortUrl& u, const Description&) {
       return Maybe<std::string>(u.fileName, InfoValue::String);
     }},
};

}  // namespace

KDSIM_EXPORT GC_ERROR GCReadPort(PORT_HANDLE hPort, std::uint64_t iAddress, void* pBuffer,
                                 std::size_t* piSize) {
  return RunInitialized(Ep::GCReadPort, {{iAddress}}, [&](State& s, Lock&) -> GC_ERROR {
    Module* port = FindPort(s, hPort);
    if (port == nullptr) return GC_ERR_INVALID_HANDLE;
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (PayloadSizeUnknown(s, *port, iAddress, *piSize)) return GC_ERR_ERROR;
    const GC_ERROR rc = port->registers.Read(iAddress, pBuffer, *piSize);
    *piSize = rc != GC_ERR_SUCCESS ? 0 : hostile::ReadSizeToReport(*piSize);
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
    if (piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    return Answer(UrlText(CurrentUrl(s, *port)), {nullptr, sURL, piSize});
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
    for (const UrlInfoEntry& e : kUrlInfo) {
      if (e.cmd != iInfoCmd) continue;
      if (piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
      const auto value = e.get(CurrentUrl(s, *port), DescriptionOf(port->kind));
      if (!value) return GC_ERR_NOT_AVAILABLE;
      return Answer(*value, {piType, pBuffer, piSize});
    }
    return GC_ERR_INVALID_PARAMETER;
  });
}

static_assert(std::is_same_v<decltype(&GCReadPort), PGCReadPort>);
static_assert(std::is_same_v<decltype(&GCWritePort), PGCWritePort>);
static_assert(std::is_same_v<decltype(&GCGetPortURL), PGCGetPortURL>);
static_assert(std::is_same_v<decltype(&GCGetPortURLInfo), PGCGetPortURLInfo>);

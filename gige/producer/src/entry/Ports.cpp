// GCReadPort, GCWritePort, GCGetPortURL and GCGetPortURLInfo: the producer's own module ports
// from their register tables, the remote device's over its control channel.
#include <GenTL/GenTL.h>
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "ports/RemoteDescription.h"

using namespace GenTL;
using namespace kdgige;

namespace {

// The URL of a port: the remote device's from its registers, a module's from its table.
GC_ERROR PortUrl(Module& m, DescriptionUrl& url) {
  // Tested first because a remote port is served by its channel and not by a register table. The
  // URL is read from the device on each call, so it can fail with a channel error.
  if (m.kind == Kind::kRemotePort) {
    return ReadDescriptionUrl(*static_cast<RemotePort&>(m).channel, url);
  }
  const ModulePort* port = m.Port();
  if (port == nullptr) return GC_ERR_INVALID_HANDLE;
  // The schema version is added only for parsing, so that the version fields can be filled. The
  // next line puts back the plain URL, and the host does not see the suffix.
  url = ParseDescriptionUrl(port->Url() + "?SchemaVersion=1.1.0");
  url.text = port->Url();
  return GC_ERR_SUCCESS;
}

// An empty result covers both an unknown command and a value this URL lacks; GCGetPortURLInfo
// reports either as GC_ERR_NOT_AVAILABLE.
std::optional<Info> UrlInfo(const DescriptionUrl& url, std::int32_t command) {
  const auto version = [](const std::optional<std::uint32_t>& v) -> std::optional<Info> {
    if (!v) return std::nullopt;
    return Info::I32(static_cast<std::int32_t>(*v));
  };
  switch (command) {
    case URL_INFO_URL:
      return Info::Text(url.text);
    case URL_INFO_SCHEMA_VER_MAJOR:
      return version(url.schemaMajor);
    case URL_INFO_SCHEMA_VER_MINOR:
      return version(url.schemaMinor);
    case URL_INFO_SCHEME:
      // A negative scheme means none was recognised.
      if (url.scheme < 0) return std::nullopt;
      return Info::I32(url.scheme);
    case URL_INFO_FILENAME:
      return Info::Text(url.fileName);
    case URL_INFO_FILE_REGISTER_ADDRESS:
      // Register address and size have a meaning only for a description held in the port's own
      // registers.
      if (url.scheme != URL_SCHEME_LOCAL) return std::nullopt;
      return Info::U64(url.address);
    case URL_INFO_FILE_SIZE:
      if (url.scheme != URL_SCHEME_LOCAL) return std::nullopt;
      return Info::U64(url.size);
    default:
      return std::nullopt;
  }
}

// Finds the module and checks that it can act as a port before `body` runs. A remote port passes
// without a register table, so a body must test the kind before it uses m.Port(). Lock() is not
// held when the body starts, and each body takes it where needed.
template <typename Body>
GC_ERROR WithPort(PORT_HANDLE hPort, Body&& body) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto module = FindModule(hPort);
    if (!module || (module->kind != Kind::kRemotePort && module->Port() == nullptr)) {
      return GC_ERR_INVALID_HANDLE;
    }
    return body(*module);
  });
}

}  // namespace

KDGEV_EXPORT GC_ERROR GCReadPort(PORT_HANDLE hPort, std::uint64_t iAddress, void* pBuffer,
                                 std::size_t* piSize) {
  return WithPort(hPort, [&](Module& m) -> GC_ERROR {
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (m.kind == Kind::kRemotePort) {
      // Runs without Lock(), so a slow answer from the device does not hold up other calls. The
      // size goes in by value: success means all the bytes asked for, and a failure is reported as
      // 0 bytes.
      const GC_ERROR error = static_cast<RemotePort&>(m).channel->Read(iAddress, pBuffer, *piSize);
      if (error != GC_ERR_SUCCESS) *piSize = 0;
      return error;
    }
    auto lock = Lock();  // the tables read the module tree
    return m.Port()->Read(iAddress, pBuffer, piSize);
  });
}

KDGEV_EXPORT GC_ERROR GCWritePort(PORT_HANDLE hPort, std::uint64_t iAddress, const void* pBuffer,
                                  std::size_t* piSize) {
  return WithPort(hPort, [&](Module& m) -> GC_ERROR {
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (m.kind == Kind::kRemotePort) {
      auto& remote = static_cast<RemotePort&>(m);
      // Refused here, before anything is sent to the device.
      if (remote.access == DEVICE_ACCESS_READONLY) return GC_ERR_ACCESS_DENIED;
      const GC_ERROR error = remote.channel->Write(iAddress, pBuffer, *piSize);
      if (error != GC_ERR_SUCCESS) *piSize = 0;
      return error;
    }
    auto lock = Lock();
    // The table gets the pointer itself, unlike the channel above, so it can set the size.
    return m.Port()->Write(iAddress, pBuffer, piSize);
  });
}

KDGEV_EXPORT GC_ERROR GCGetPortURL(PORT_HANDLE hPort, char* sURL, std::size_t* piSize) {
  return WithPort(hPort, [&](Module& m) -> GC_ERROR {
    DescriptionUrl url;
    const GC_ERROR error = PortUrl(m, url);
    if (error != GC_ERR_SUCCESS) return error;
    // A host may first ask for the size and then for the text; for a remote port each of these
    // calls reads the URL registers again.
    return AnswerText(url.text, sURL, piSize);
  });
}

KDGEV_EXPORT GC_ERROR GCGetPortURLInfo(PORT_HANDLE hPort, std::uint32_t iURLIndex,
                                       std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       std::size_t* piSize) {
  return WithPort(hPort, [&](Module& m) -> GC_ERROR {
    // Each port has a single URL, so only index 0 exists.
    if (iURLIndex != 0) return GC_ERR_INVALID_INDEX;
    DescriptionUrl url;
    const GC_ERROR error = PortUrl(m, url);
    if (error != GC_ERR_SUCCESS) return error;
    const auto info = UrlInfo(url, iInfoCmd);
    if (!info) return GC_ERR_NOT_AVAILABLE;
    return Answer(info, piType, pBuffer, piSize);
  });
}

static_assert(std::is_same_v<decltype(&GCReadPort), PGCReadPort>);
static_assert(std::is_same_v<decltype(&GCWritePort), PGCWritePort>);
static_assert(std::is_same_v<decltype(&GCGetPortURL), PGCGetPortURL>);
static_assert(std::is_same_v<decltype(&GCGetPortURLInfo), PGCGetPortURLInfo>);

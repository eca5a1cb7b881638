// GCInitLib, GCCloseLib, GCGetInfo and the transport layer's entry points.
#include <algorithm>
#include <string>

#include <GenTL/GenTL.h>
#include "core/DeviceAccess.h"
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"

using namespace GenTL;
using namespace kdgige;

namespace {

// Needs no open system: GCGetInfo answers from these constants once the library is initialised. An
// empty result goes on to Answer as it is.
std::optional<Info> LibraryInfo(std::int32_t command) {
  switch (command) {
    case TL_INFO_ID:
      return Info::Text("KdGevTL");
    case TL_INFO_VENDOR:
      return Info::Text("KdGenericDeviceAccess");
    case TL_INFO_MODEL:
      return Info::Text("KdGevProducer");
    case TL_INFO_VERSION:
      return Info::Text("1.0");
    case TL_INFO_TLTYPE:
      return Info::Text("GEV");
    case TL_INFO_NAME:
      return Info::Text("KdGevProducer.cti");
    case TL_INFO_DISPLAYNAME:
      return Info::Text("KdGev GigE Vision Producer");
    case TL_INFO_CHAR_ENCODING:
      return Info::I32(0);  // ASCII
    case TL_INFO_GENTL_VER_MAJOR:
      return Info::U32(1);
    case TL_INFO_GENTL_VER_MINOR:
      return Info::U32(5);
    default:
      return std::nullopt;
  }
}

// Closes from the inside out: devices first, then the interface's events, then its handle. The
// loop ends only because CloseDevice takes the device out of `open`; it restarts at begin() each
// time, as that removal invalidates the iterator.
void CloseInterface(Interface& i) {
  while (!i.open.empty()) CloseDevice(*i.open.begin()->second);
  DropEvents(i);
  Unregister(i);
}

// CloseInterface leaves `s.open` alone, which makes it possible to walk the map here and clear it
// afterwards. Removing entries inside CloseInterface would break this loop.
void CloseSystem(System& s) {
  for (auto& [id, i] : s.open) CloseInterface(*i);
  s.open.clear();
  DropEvents(s);
  Unregister(s);
}

// The pointer goes into `s.hosts` and is valid until TLUpdateInterfaceList replaces that list, so
// callers hold Lock() while using it.
const HostInterface* FindHost(const System& s, const char* id) {
  const auto it = std::find_if(s.hosts.begin(), s.hosts.end(),
                               [&](const HostInterface& h) { return h.Id() == id; });
  return it == s.hosts.end() ? nullptr : &*it;
}

}  // namespace

// Uses Guarded, because the Initialized wrapper of the other entry points needs the library to be
// initialised already. A second call without GCCloseLib in between is refused and changes nothing.
KDGEV_EXPORT GC_ERROR GCInitLib() {
  return Guarded([]() -> GC_ERROR {
    auto lock = Lock();
    if (kdgige::Initialized()) return GC_ERR_RESOURCE_IN_USE;
    kdgige::Initialized() = true;
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR GCCloseLib() {
  return kdgige::Initialized([]() -> GC_ERROR {
    auto lock = Lock();
    // Closes a transport layer the host left open, with its interfaces and devices. Without one,
    // only the flag is cleared.
    if (auto& s = TheSystem()) CloseSystem(*s);
    TheSystem().reset();
    // Cleared last, after the whole module tree is gone; from then on GCInitLib is accepted again.
    kdgige::Initialized() = false;
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR GCGetInfo(std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                std::size_t* piSize) {
  return kdgige::Initialized(
      [&] { return Answer(LibraryInfo(iInfoCmd), piType, pBuffer, piSize); });
}

KDGEV_EXPORT GC_ERROR TLOpen(TL_HANDLE* phTL) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    if (phTL == nullptr) return GC_ERR_INVALID_PARAMETER;
    auto lock = Lock();
    // There is one system per process at most; a new one can be opened after TLClose or GCCloseLib
    // has reset it.
    if (TheSystem()) return GC_ERR_RESOURCE_IN_USE;
    TheSystem() = std::make_shared<System>();
    // The system must be registered before its handle is given out, so that the other TL calls can
    // find it.
    Register(TheSystem());
    *phTL = TheSystem()->Handle();
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR TLClose(TL_HANDLE hTL) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    // Everything below is closed before the shared pointer is reset, since the interfaces refer
    // back to the system.
    CloseSystem(*s);
    TheSystem().reset();
    return GC_ERR_SUCCESS;
  });
}

// Lists the interfaces afresh and leaves those already open as they are, even when they are
// missing from the new list. The timeout plays no part.
KDGEV_EXPORT GC_ERROR TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged,
                                            std::uint64_t /*iTimeout*/) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    auto hosts = ListHostInterfaces();
    const auto ids = [](const std::vector<HostInterface>& list) {
      std::vector<std::string> out;
      for (const auto& h : list) out.push_back(h.Id());
      return out;
    };
    // Compared before the move, by ID and order only; a new name or mask is reported as a change
    // only if it alters the ID.
    const bool changed = ids(hosts) != ids(s->hosts);
    s->hosts = std::move(hosts);
    if (pbChanged != nullptr) *pbChanged = changed ? 1 : 0;
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR TLGetNumInterfaces(TL_HANDLE hTL, std::uint32_t* piNumIfaces) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    if (piNumIfaces == nullptr) return GC_ERR_INVALID_PARAMETER;
    *piNumIfaces = static_cast<std::uint32_t>(s->hosts.size());
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR TLGetInterfaceID(TL_HANDLE hTL, std::uint32_t iIndex, char* sID,
                                       std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    // Indices refer to the list of the last TLUpdateInterfaceList, the one TLGetNumInterfaces
    // counts.
    if (iIndex >= s->hosts.size()) return GC_ERR_INVALID_INDEX;
    return AnswerText(s->hosts[iIndex].Id(), sID, piSize);
  });
}

// Answers from the host list, so an interface need not be open to be described.
KDGEV_EXPORT GC_ERROR TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, std::int32_t iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer,
                                         std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    if (sIfaceID == nullptr) return GC_ERR_INVALID_PARAMETER;
    const HostInterface* host = FindHost(*s, sIfaceID);
    if (host == nullptr) return GC_ERR_INVALID_ID;
    switch (iInfoCmd) {
      case INTERFACE_INFO_ID:
        return Answer(Info::Text(host->Id()), piType, pBuffer, piSize);
      case INTERFACE_INFO_DISPLAYNAME:
        return Answer(
            Info::Text(host->name + " (" + protocol::Ipv4Text(host->address) + "/" +
                       protocol::Ipv4Text(host->mask) + ", " + protocol::MacText(host->mac) + ")"),
            piType, pBuffer, piSize);
      case INTERFACE_INFO_TLTYPE:
        return Answer(Info::Text("GEV"), piType, pBuffer, piSize);
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
  });
}

KDGEV_EXPORT GC_ERROR TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<System, Kind::kSystem>(hTL);
    if (!s) return GC_ERR_INVALID_HANDLE;
    if (sIfaceID == nullptr || phIface == nullptr) return GC_ERR_INVALID_PARAMETER;
    const HostInterface* host = FindHost(*s, sIfaceID);
    if (host == nullptr) return GC_ERR_INVALID_ID;
    // Each interface can be open once; the host must call IFClose before opening it again.
    if (s->open.count(sIfaceID) != 0) return GC_ERR_RESOURCE_IN_USE;
    // The interface keeps a reference to its system, through which IFClose later finds the map to
    // leave.
    auto i = std::make_shared<Interface>(*s, *host);
    Register(i);
    s->open[sIfaceID] = i;
    *phIface = i->Handle();
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR IFClose(IF_HANDLE hIface) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto i = Find<Interface, Kind::kInterface>(hIface);
    if (!i) return GC_ERR_INVALID_HANDLE;
    CloseInterface(*i);
    // The key fits because TLOpenInterface stored the interface under an ID equal to host.Id().
    // The erase follows CloseInterface, which must have closed the devices first; CloseSystem
    // clears the whole map instead.
    i->system.open.erase(i->host.Id());
    return GC_ERR_SUCCESS;
  });
}

// Hosts call these functions through pointers of the header's types, where a wrong signature would
// go unnoticed until run time; here it fails at compile time.
static_assert(std::is_same_v<decltype(&GCInitLib), PGCInitLib>);
static_assert(std::is_same_v<decltype(&GCGetInfo), PGCGetInfo>);
static_assert(std::is_same_v<decltype(&TLOpen), PTLOpen>);
static_assert(std::is_same_v<decltype(&TLUpdateInterfaceList), PTLUpdateInterfaceList>);
static_assert(std::is_same_v<decltype(&TLGetInterfaceInfo), PTLGetInterfaceInfo>);
static_assert(std::is_same_v<decltype(&TLOpenInterface), PTLOpenInterface>);
static_assert(std::is_same_v<decltype(&IFClose), PIFClose>);

// GCInitLib, GCCloseLib, GCGetInfo and the transport layer entry points.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "core/Lists.h"

using namespace GenTL;
using namespace kdsim;

namespace {

constexpr std::int32_t kCharEncodingAscii = 0;

std::shared_ptr<InterfaceModel> FindInterfaceModel(const World& w, const char* id) {
  for (const auto& i : w.interfaces)
    if (i->id == id) return i;
  return nullptr;
}

std::optional<InfoValue> LibraryInfo(const World& w, std::int32_t cmd) {
  switch (cmd) {
    case TL_INFO_GENTL_VER_MAJOR:
      return InfoValue::UInt32(w.versionMajor);
    case TL_INFO_GENTL_VER_MINOR:
      return InfoValue::UInt32(w.versionMinor);
    case TL_INFO_CHAR_ENCODING:
      return InfoValue::Int32(kCharEncodingAscii);
    default: {
      const auto it = w.infoTexts.find(cmd);
      if (it == w.infoTexts.end()) return std::nullopt;
      return InfoValue::String(it->second);
    }
  }
}

}  // namespace

KDSIM_EXPORT GC_ERROR GCInitLib() {
  return RunEntryPoint(Ep::GCInitLib, {}, [](State& s, Lock&) -> GC_ERROR {
    if (s.initialized) return GC_ERR_RESOURCE_IN_USE;
    s.initialized = true;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR GCCloseLib() {
  return RunInitialized(Ep::GCCloseLib, {}, [](State& s, Lock&) -> GC_ERROR {
    s.system.reset();
    s.initialized = false;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR GCGetInfo(std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                std::size_t* piSize) {
  return RunInitialized(Ep::GCGetInfo, {{std::uint64_t(iInfoCmd)}},
                        [&](State& s, Lock&) -> GC_ERROR {
                          if (iInfoCmd >= TL_INFO_ID && iInfoCmd <= TL_INFO_DISPLAYNAME &&
                              s.world.infoTexts.count(iInfoCmd) == 0)
                            return GC_ERR_NOT_AVAILABLE;
                          const auto value = LibraryInfo(s.world, iInfoCmd);
                          if (!value) return GC_ERR_INVALID_PARAMETER;
                          return Answer(*value, {piType, pBuffer, piSize});
                        });
}

KDSIM_EXPORT GC_ERROR TLOpen(TL_HANDLE* phTL) {
  return RunInitialized(Ep::TLOpen, {}, [&](State& s, Lock&) -> GC_ERROR {
    if (phTL == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (s.system) return GC_ERR_RESOURCE_IN_USE;
    s.system = std::make_unique<System>();
    *phTL = s.system->handle;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR TLClose(TL_HANDLE hTL) {
  return RunInitialized(Ep::TLClose, {}, [&](State& s, Lock&) -> GC_ERROR {
    if (FindModule<System>(s, hTL) == nullptr) return GC_ERR_INVALID_HANDLE;
    s.system.reset();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged,
                                            std::uint64_t iTimeout) {
  return RunInitialized(Ep::TLUpdateInterfaceList, {{iTimeout}}, [&](State& s, Lock&) -> GC_ERROR {
    System* tl = FindModule<System>(s, hTL);
    if (tl == nullptr) return GC_ERR_INVALID_HANDLE;
    return UpdateSnapshot(tl->snapshot, InterfaceIds(s.world), UnlessUnwritten(s, pbChanged));
  });
}

KDSIM_EXPORT GC_ERROR TLGetNumInterfaces(TL_HANDLE hTL, std::uint32_t* piNumIfaces) {
  return RunInitialized(Ep::TLGetNumInterfaces, {}, [&](State& s, Lock&) -> GC_ERROR {
    System* tl = FindModule<System>(s, hTL);
    if (tl == nullptr) return GC_ERR_INVALID_HANDLE;
    return AnswerCount(tl->snapshot.size(), piNumIfaces);
  });
}

KDSIM_EXPORT GC_ERROR TLGetInterfaceID(TL_HANDLE hTL, std::uint32_t iIndex, char* sID,
                                       std::size_t* piSize) {
  return RunInitialized(Ep::TLGetInterfaceID, {{iIndex}}, [&](State& s, Lock&) -> GC_ERROR {
    System* tl = FindModule<System>(s, hTL);
    if (tl == nullptr) return GC_ERR_INVALID_HANDLE;
    return AnswerId(tl->snapshot, iIndex, sID, piSize);
  });
}

KDSIM_EXPORT GC_ERROR TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, std::int32_t iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer,
                                         std::size_t* piSize) {
  const CallArgs args{{std::uint64_t(iInfoCmd)}, true, sIfaceID};
  return RunInitialized(Ep::TLGetInterfaceInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    if (FindModule<System>(s, hTL) == nullptr) return GC_ERR_INVALID_HANDLE;
    if (sIfaceID == nullptr) return GC_ERR_INVALID_PARAMETER;
    const InterfaceModel* iface = s.world.FindInterface(sIfaceID);
    if (iface == nullptr) return GC_ERR_INVALID_ID;
    const InfoOut out{piType, pBuffer, piSize};
    switch (iInfoCmd) {
      case INTERFACE_INFO_ID:
        return Answer(InfoValue::String(iface->id), out);
      case INTERFACE_INFO_DISPLAYNAME:
        return Answer(InfoValue::String(iface->displayName), out);
      case INTERFACE_INFO_TLTYPE:
        return Answer(InfoValue::String(iface->tlType), out);
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
  });
}

KDSIM_EXPORT GC_ERROR TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface) {
  return RunInitialized(
      Ep::TLOpenInterface, {{}, true, sIfaceID}, [&](State& s, Lock&) -> GC_ERROR {
        System* tl = FindModule<System>(s, hTL);
        if (tl == nullptr) return GC_ERR_INVALID_HANDLE;
        if (sIfaceID == nullptr || phIface == nullptr) return GC_ERR_INVALID_PARAMETER;
        auto model = FindInterfaceModel(s.world, sIfaceID);
        if (!model) return GC_ERR_INVALID_ID;
        const bool open = std::any_of(tl->interfaces.begin(), tl->interfaces.end(),
                                      [&](const auto& i) { return i->model == model; });
        if (open) return GC_ERR_RESOURCE_IN_USE;
        tl->interfaces.push_back(std::make_unique<Interface>(tl, std::move(model)));
        *phIface = tl->interfaces.back()->handle;
        return GC_ERR_SUCCESS;
      });
}

static_assert(std::is_same_v<decltype(&GCInitLib), PGCInitLib>);
static_assert(std::is_same_v<decltype(&GCCloseLib), PGCCloseLib>);
static_assert(std::is_same_v<decltype(&GCGetInfo), PGCGetInfo>);
static_assert(std::is_same_v<decltype(&TLOpen), PTLOpen>);
static_assert(std::is_same_v<decltype(&TLClose), PTLClose>);
static_assert(std::is_same_v<decltype(&TLUpdateInterfaceList), PTLUpdateInterfaceList>);
static_assert(std::is_same_v<decltype(&TLGetNumInterfaces), PTLGetNumInterfaces>);
static_assert(std::is_same_v<decltype(&TLGetInterfaceID), PTLGetInterfaceID>);
static_assert(std::is_same_v<decltype(&TLGetInterfaceInfo), PTLGetInterfaceInfo>);
static_assert(std::is_same_v<decltype(&TLOpenInterface), PTLOpenInterface>);

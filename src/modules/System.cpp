#include "KdGenericDeviceAccess/System.h"

#include "KdGenericDeviceAccess/FeatureMap.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "features/ChunkData.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ChildRelease.h"
#include "modules/ModuleOperations.h"
#include "modules/ModuleState.h"
#include "modules/ProducerInfo.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

using detail::QueryProducerNumber;
using detail::QueryProducerText;

CSystem::CSystem(std::string path)
    : state_(std::make_shared<detail::SystemState>(std::move(path))) {}

CSystem::~CSystem() {
  if (state_->tlHandle.load() != nullptr) Close();
  // Drops the system's share: the library is unloaded once no feature map, buffer or event
  // keeps an entry point into it; the children's calls fail from now on.
  RunOperation("CSystem dtor FreeLibrary", [&] { state_->SetLibrary(nullptr); });
}

bool CSystem::Open(StringMapping xmlTransformation) {
  static constexpr std::string_view kContext = "CSystem Open";
  return RunOperation(kContext, [&] {
    const LibraryShare library = detail::ProducerLibrary::Load(state_->path);
    if (!library) {
      detail::LogMessage("strErrCouldNotLoadDLL", {state_->path});
      return false;
    }
    state_->SetLibrary(library);

    const auto initLib = RequireEntryPoint<GenTL::PGCInitLib>(library, "GCInitLib");
    initLib.Call("CSystem ctor for file " + state_->path);

    state_->tlHandle = nullptr;
    state_->interfacesFetched = false;
    std::atomic_store(&interfaces_, std::make_shared<InterfaceList>());

    const auto tlOpen = RequireEntryPoint<GenTL::PTLOpen>(library, "TLOpen");
    GenTL::TL_HANDLE tlHandle = nullptr;
    tlOpen.Call(kContext, &tlHandle);
    state_->tlHandle = tlHandle;

    detail::PublishFeatureMap(featureMap_, tlHandle, library, std::move(xmlTransformation),
                              state_->session.Begin("System", nullptr));
    return true;
  });
}

bool CSystem::Close() {
  // GenTL errors are reported as "CSystem close", a caught failure as "CSystem Close".
  static constexpr std::string_view kCallContext = "CSystem close";
  detail::DetachChunksBelow(*state_);
  return RunOperation(
      "CSystem Close",
      [&] {
        const LibraryShare library = state_->Library();
        // The producer frees the interfaces with the transport layer: they are closed first.
        if (const auto interfaces = std::atomic_load(&interfaces_))
          detail::CloseInterfacesForSystem(*interfaces);
        const auto tlClose = RequireEntryPoint<GenTL::PTLClose>(library, "TLClose");
        tlClose.Call(kCallContext, state_->tlHandle.load());
        state_->session.End();
        const auto closeLib = RequireEntryPoint<GenTL::PGCCloseLib>(library, "GCCloseLib");
        closeLib.Call(kCallContext);
        state_->tlHandle = nullptr;
        return true;
      },
      [&] {
        state_->tlHandle = nullptr;
        state_->session.End();
      });
}

bool CSystem::UpdateInterfaces(std::uint64_t timeout) {
  static constexpr std::string_view kContext = "CSystem UpdateInterfaces";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    std::shared_ptr<InterfaceList> interfaces = std::atomic_load(&interfaces_);
    const bool firstList = !interfaces;
    if (firstList) interfaces = std::make_shared<InterfaceList>();
    const bool rebuilt = detail::UpdateChildList(
        library, state_->tlHandle.load(),
        {"TLUpdateInterfaceList", "TLGetNumInterfaces", "TLGetInterfaceID"},
        state_->interfacesFetched ? detail::WhenListUnchanged::kStop
                                  : detail::WhenListUnchanged::kRebuild,
        timeout, kContext, *interfaces, [&](const std::string& id) {
          return std::make_shared<CInterface>(detail::InternalAccess::Key(),
                                              std::make_shared<detail::InterfaceState>(id, state_));
        });
    if (rebuilt) state_->interfacesFetched = true;
    // Only a producer that answers before GCInitLib succeeded gets here without a list.
    if (rebuilt && firstList) std::atomic_store(&interfaces_, interfaces);
    return rebuilt;
  });
}

std::optional<std::string> CSystem::GetID() {
  return QueryProducerText(*state_, "CSystem GetID", GenTL::TL_INFO_ID);
}
std::optional<std::string> CSystem::GetVendor() {
  return QueryProducerText(*state_, "CSystem GetVendor", GenTL::TL_INFO_VENDOR);
}
std::optional<std::string> CSystem::GetModel() {
  return QueryProducerText(*state_, "CSystem GetModel", GenTL::TL_INFO_MODEL);
}
std::optional<std::string> CSystem::GetVersion() {
  return detail::QueryProducerVersion(*state_);
}
std::optional<std::string> CSystem::GetTLType() {
  return QueryProducerText(*state_, "CSystem GetTLType", GenTL::TL_INFO_TLTYPE);
}
std::optional<std::string> CSystem::GetPath() {
  return QueryProducerText(*state_, "CSystem GetPath", GenTL::TL_INFO_PATHNAME);
}
std::optional<std::string> CSystem::GetDisplayName() {
  return QueryProducerText(*state_, "CSystem GetDisplayName", GenTL::TL_INFO_DISPLAYNAME);
}
std::uint32_t CSystem::GetMajorTLVersion() {
  return QueryProducerNumber(*state_, "CSystem GetMajorTLVersion", GenTL::TL_INFO_GENTL_VER_MAJOR);
}
std::uint32_t CSystem::GetMinorTLVersion() {
  return QueryProducerNumber(*state_, "CSystem GetMinorTLVersion", GenTL::TL_INFO_GENTL_VER_MINOR);
}

std::shared_ptr<const InterfaceList> CSystem::Interfaces() const {
  return std::atomic_load(&interfaces_);
}

std::shared_ptr<CFeatureMap> CSystem::FeatureMap() const {
  return std::atomic_load(&featureMap_);
}

}  // namespace KdGenericDeviceAccess

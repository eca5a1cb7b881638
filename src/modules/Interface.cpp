#include "KdGenericDeviceAccess/Interface.h"

#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "features/ChunkData.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ChildRelease.h"
#include "modules/ModuleOperations.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

// Interface information through the transport layer; works whether or not it is open.
std::optional<std::string> QueryInterfaceText(const detail::InterfaceState& state,
                                              std::string_view context, std::int32_t command) {
  return RunOperation(context, [&] {
    const LibraryShare library = state.Library();
    const auto getInfo =
        RequireEntryPoint<GenTL::PTLGetInterfaceInfo>(library, "TLGetInterfaceInfo");
    return detail::QueryInfoString(getInfo, context, command, state.SystemHandle(),
                                   state.id.c_str());
  });
}

}  // namespace

CInterface::CInterface(detail::LibraryKey, std::shared_ptr<detail::InterfaceState> state)
    : state_(std::move(state)) {}

CInterface::~CInterface() = default;

std::string CInterface::GetID() const {
  return state_->id;
}

std::optional<std::string> CInterface::GetDisplayName() {
  return QueryInterfaceText(*state_, "CInterface GetDisplayName",
                            GenTL::INTERFACE_INFO_DISPLAYNAME);
}

std::optional<std::string> CInterface::GetTLType() {
  return QueryInterfaceText(*state_, "CInterface GetTLType", GenTL::INTERFACE_INFO_TLTYPE);
}

bool CInterface::Open(StringMapping xmlTransformation) {
  static constexpr std::string_view kContext = "CInterface Open";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    const GenTL::IF_HANDLE handle = detail::OpenChildModule<GenTL::PTLOpenInterface>(
        library, "TLOpenInterface", kContext, state_->SystemHandle(), state_->id, state_->handle);
    // Devices kept in the list reach the producer again through the new handle.
    for (const auto& device : devices_)
      detail::InternalAccess::State(*device)->closedWithInterface = false;
    detail::PublishFeatureMap(
        featureMap_, handle, library, std::move(xmlTransformation),
        state_->session.Begin("Interface", state_->system->session.Current()));
    return true;
  });
}

bool CInterface::Close() {
  static constexpr std::string_view kContext = "CInterface Close";
  detail::DetachChunksBelow(*state_);
  return RunOperation(kContext, [&] {
    // The producer frees the devices with their interface: they are closed first.
    detail::CloseDevicesForInterface(devices_);
    detail::CloseChildModule<GenTL::PIFClose>(*state_, "IFClose", kContext, state_->handle);
    state_->session.End();
    return true;
  });
}

// The one place that makes CDevice objects.
bool CInterface::UpdateDevices(std::uint64_t timeout) {
  static constexpr std::string_view kContext = "CInterface UpdateDevices";
  return detail::RunOperation(kContext, [&] {
    const detail::LibraryShare library = state_->Library();
    // The changed flag is not used: the list is rebuilt on every successful update.
    return detail::UpdateChildList(
        library, state_->Handle(), {"IFUpdateDeviceList", "IFGetNumDevices", "IFGetDeviceID"},
        detail::WhenListUnchanged::kRebuild, timeout, kContext, devices_,
        [&](const std::string& id) {
          return std::make_shared<CDevice>(detail::InternalAccess::Key(),
                                           std::make_shared<detail::DeviceState>(id, state_));
        });
  });
}

const DeviceList& CInterface::Devices() const noexcept {
  return devices_;
}

std::shared_ptr<CFeatureMap> CInterface::FeatureMap() const {
  return std::atomic_load(&featureMap_);
}

}  // namespace KdGenericDeviceAccess

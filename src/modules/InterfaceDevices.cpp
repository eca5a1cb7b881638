// CInterface's device list: kept apart because it is the one place that makes CDevice objects.
#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

bool CInterface::UpdateDevices(std::uint64_t timeout) {
  static constexpr std::string_view kContext = "CInterface UpdateDevices";
  return detail::RunOperation(kContext, [&] {
    const detail::LibraryShare library = state_->Library();
    // The changed flag is not used: the list is rebuilt on every successful update.
    return detail::UpdateChildList(
        library, state_->Handle(), {"IFUpdateDeviceList", "IFGetNumDevices", "IFGetDeviceID"},
        detail::WhenListUnchanged::kRebuild, timeout, kContext, devices_,
        [&](const std::string& id) {
          return std::make_shared<CDevice>(std::make_shared<detail::DeviceState>(id, state_));
        });
  });
}

}  // namespace KdGenericDeviceAccess

// The walk over every device of a list of producers, shared by the device list and the camera.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Camera.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

struct WalkedDevice {
  std::string producer;
  std::shared_ptr<CSystem> system;
  std::shared_ptr<CInterface> interface;
  std::shared_ptr<CDevice> device;
  // Set by the visitor to leave this device's system and interface open after the walk.
  bool keepOpen = false;
};

// Loads each producer in turn, opens its interfaces and calls `visit` for every device until
// it returns true. Producers and interfaces that cannot be opened are skipped (their calls
// write their own lines); everything opened is closed again unless the visitor kept it.
void WalkDevices(const std::vector<std::string>& producers, std::uint64_t timeoutMs,
                 const std::function<bool(WalkedDevice&)>& visit);

DeviceDescription Describe(WalkedDevice& found);

}  // namespace KdGenericDeviceAccess::detail

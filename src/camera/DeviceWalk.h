// The walk over every device of a list of producers, shared by the device list and the camera.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Camera.h"
#include "KdGenericDeviceAccess/Types.h"
#include "camera/SharedProducer.h"

namespace KdGenericDeviceAccess::detail {

struct WalkedDevice {
  std::string producer;
  std::shared_ptr<SharedProducer> shared;
  std::shared_ptr<CInterface> interface;
  std::shared_ptr<CDevice> device;
};

// Holds each producer in turn (opening it unless this process has it open) and calls `visit`
// for every device until it returns true; `visit` runs inside the producer's walk, so it may
// take the device (SharedProducer::Take). Producers and interfaces that cannot be opened are
// skipped (their Open wrote why) and named in `unopened`. Whatever only the walk held is
// closed again afterwards.
void WalkDevices(const std::vector<std::string>& producers, std::uint64_t timeoutMs,
                 const std::function<bool(WalkedDevice&)>& visit,
                 std::vector<std::string>& unopened);

DeviceDescription Describe(WalkedDevice& found);

}  // namespace KdGenericDeviceAccess::detail

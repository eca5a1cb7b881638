// The short path's tests over the simulated producer: cameras opened from it alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "SimulatorTest.h"

namespace kdga_test {

class CameraFixture : public SimulatorTest {
 protected:
  // A camera of the simulated producer: the device named, else the first free one.
  static std::unique_ptr<KdGenericDeviceAccess::CCamera> Open(
      std::optional<std::string> device = std::nullopt) {
    KdGenericDeviceAccess::CameraOptions options;
    options.producer = KDSIM_PRODUCER_PATH;
    options.device = std::move(device);
    return KdGenericDeviceAccess::CCamera::Open(options);
  }
};

}  // namespace kdga_test

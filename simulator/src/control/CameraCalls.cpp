// Control calls for the cameras: geometry, frame rate, trigger, incomplete frames, fill pause.
#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "engine/CameraControl.h"
#include "engine/Engine.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// Applies fn to the devices a selector names (null: all); GC_ERR_INVALID_ID when it names none.
template <typename Fn>
std::int32_t ForSelectedDevices(State& s, const char* selector, Fn&& fn) {
  const auto devices = s.world.SelectDevices(selector);
  if (devices.empty() && selector != nullptr) return GC_ERR_INVALID_ID;
  for (const auto& d : devices)
    if (const std::int32_t rc = fn(*d); rc != GC_ERR_SUCCESS) return rc;
  return GC_ERR_SUCCESS;
}

}  // namespace

KDSIM_EXPORT int32_t KdSimSetCameraGeometry(const char* device, uint32_t width, uint32_t height,
                                            uint32_t pixelFormat) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      return SetCameraGeometry(d, width, height, pixelFormat);
    });
  });
}

KDSIM_EXPORT int32_t KdSimSetFrameRate(const char* device, double framesPerSecond) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(
        s, device, [&](DeviceModel& d) { return SetCameraFrameRate(d, framesPerSecond); });
  });
}

KDSIM_EXPORT int32_t KdSimSetTriggerMode(const char* device, uint8_t on) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      SetCameraTriggerMode(d, on != 0);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimSoftwareTrigger(const char* device) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      TriggerCamera(d);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimForceIncompleteFrame(const char* device) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      ForceIncompleteFrame(d);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimPauseFills(int32_t paused) {
  // Not under the state lock: a paused fill holds no state, and resuming must not wait.
  PauseFills(paused != 0);
  return GC_ERR_SUCCESS;
}

KDSIM_EXPORT uint32_t KdSimGetPausedFills(void) {
  return PausedFills();
}

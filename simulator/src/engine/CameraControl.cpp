#include "engine/CameraControl.h"

#include <cmath>

#include "core/State.h"

namespace kdsim {

GenTL::GC_ERROR SetCameraGeometry(DeviceModel& device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t pixelFormat) {
  if (width == 0 || width > KDSIM_MAX_WIDTH || height == 0 || height > KDSIM_MAX_HEIGHT ||
      BytesPerPixel(pixelFormat) == 0)
    return GenTL::GC_ERR_INVALID_VALUE;
  Camera& cam = device.camera;
  if (width == cam.width && height == cam.height && pixelFormat == cam.pixelFormat)
    return GenTL::GC_ERR_SUCCESS;
  if (device.AnyStreamGrabbing()) return GenTL::GC_ERR_ACCESS_DENIED;
  cam.width = width;
  cam.height = height;
  cam.pixelFormat = pixelFormat;
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR SetCameraFrameRate(DeviceModel& device, double framesPerSecond) {
  if (!std::isfinite(framesPerSecond) || framesPerSecond < 0 || framesPerSecond > 1e6)
    return GenTL::GC_ERR_INVALID_VALUE;
  device.camera.frameRate = framesPerSecond;
  EngineWake().notify_all();
  return GenTL::GC_ERR_SUCCESS;
}

void SetCameraTriggerMode(DeviceModel& device, bool on) {
  device.camera.triggerMode = on;
  device.camera.pendingTriggers = 0;
  EngineWake().notify_all();
}

void TriggerCamera(DeviceModel& device) {
  if (!device.camera.triggerMode) return;
  ++device.camera.pendingTriggers;
  EngineWake().notify_all();
}

void ArmCamera(DeviceModel& device, bool armed) {
  device.camera.armed = armed;
  EngineWake().notify_all();
}

void ForceIncompleteFrame(DeviceModel& device) {
  device.camera.forceIncomplete = true;
}

}  // namespace kdsim

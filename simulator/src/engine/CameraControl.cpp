#include "engine/CameraControl.h"

#include <cmath>

#include "core/State.h"

namespace kdsim {

GenTL::GC_ERROR SetCameraRegion(DeviceModel& device, const CameraRegion& r) {
  // 64-bit sums: a huge offset must not wrap around into range.
  if (r.width == 0 || std::uint64_t{r.width} + r.offsetX > KDSIM_MAX_WIDTH || r.height == 0 ||
      std::uint64_t{r.height} + r.offsetY > KDSIM_MAX_HEIGHT || BitsPerPixel(r.pixelFormat) == 0)
    return GenTL::GC_ERR_INVALID_VALUE;
  Camera& cam = device.camera;
  if (r.width == cam.width && r.height == cam.height && r.offsetX == cam.offsetX &&
      r.offsetY == cam.offsetY && r.pixelFormat == cam.pixelFormat)
    return GenTL::GC_ERR_SUCCESS;
  if (device.AnyStreamGrabbing()) return GenTL::GC_ERR_ACCESS_DENIED;
  cam.width = r.width;
  cam.height = r.height;
  cam.offsetX = r.offsetX;
  cam.offsetY = r.offsetY;
  cam.pixelFormat = r.pixelFormat;
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR SetCameraGeometry(DeviceModel& device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t pixelFormat) {
  const Camera& cam = device.camera;
  return SetCameraRegion(device, {width, height, cam.offsetX, cam.offsetY, pixelFormat});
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
  if (armed) device.camera.acquisitionFrames = 0;
  EngineWake().notify_all();
}

void CountAcquisitionFrame(DeviceModel& device) {
  const CameraFeatures& f = device.features;
  if (f.acquisitionMode == KDSIM_ACQUISITION_CONTINUOUS) return;
  const std::uint64_t frames =
      f.acquisitionMode == KDSIM_ACQUISITION_SINGLE_FRAME ? 1 : f.acquisitionFrameCount;
  if (++device.camera.acquisitionFrames >= frames) device.camera.armed = false;
}

void SetAcquisitionMode(DeviceModel& device, std::uint32_t mode) {
  if (mode == device.features.acquisitionMode) return;
  device.features.acquisitionMode = mode;
  device.camera.acquisitionFrames = 0;
  // A counted acquisition begins with AcquisitionStart, never with a stream that starts first.
  if (mode != KDSIM_ACQUISITION_CONTINUOUS) device.camera.armed = false;
}

void ForceIncompleteFrame(DeviceModel& device) {
  device.camera.forceIncomplete = true;
}

}  // namespace kdsim

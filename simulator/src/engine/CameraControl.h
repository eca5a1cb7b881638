// The one way to change a device's camera, shared by the control calls and the remote device's
// registers. Called with the state mutex held; wakes the engines.
#pragma once

#include <cstdint>

#include <GenTL/GenTL.h>
#include "core/World.h"

namespace kdsim {

struct CameraRegion {
  std::uint32_t width, height, offsetX, offsetY, pixelFormat;
};
// GC_ERR_INVALID_VALUE for a size of 0, a size plus offset beyond the maximum or an unknown
// pixel format; GC_ERR_ACCESS_DENIED for a change while a stream of the device grabs.
GenTL::GC_ERROR SetCameraRegion(DeviceModel& device, const CameraRegion& region);
// SetCameraRegion keeping the offsets.
GenTL::GC_ERROR SetCameraGeometry(DeviceModel& device, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t pixelFormat);
// GC_ERR_INVALID_VALUE unless 0 <= fps <= 1e6.
GenTL::GC_ERROR SetCameraFrameRate(DeviceModel& device, double framesPerSecond);
void SetCameraTriggerMode(DeviceModel& device, bool on);
void TriggerCamera(DeviceModel& device);
void ArmCamera(DeviceModel& device, bool armed);
// A frame started: in SingleFrame or MultiFrame mode the camera disarms after the last one.
void CountAcquisitionFrame(DeviceModel& device);
// Continuous, SingleFrame or MultiFrame (0, 1, 2); a change starts the frame count anew, and a
// change to SingleFrame or MultiFrame disarms the camera until AcquisitionStart.
void SetAcquisitionMode(DeviceModel& device, std::uint32_t mode);
void ForceIncompleteFrame(DeviceModel& device);

}  // namespace kdsim

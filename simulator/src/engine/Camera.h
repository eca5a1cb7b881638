// The virtual camera of one device: what the sensor produces and how frames are started.
// Control calls and the remote device's registers change it only through CameraControl.h.
#pragma once

#include <cstdint>

#include "KdSimControl.h"
#include "KdSimPattern.h"
#include "KdSimRegisters.h"

namespace kdsim {

struct Camera {
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  std::uint32_t pixelFormat = KDSIM_PIXEL_MONO8;
  std::uint32_t offsetX = 0;  // region of interest: width + offsetX <= KDSIM_MAX_WIDTH
  std::uint32_t offsetY = 0;
  bool armed = true;  // AcquisitionStart / AcquisitionStop
  bool triggerMode = false;
  std::uint64_t pendingTriggers = 0;
  double frameRate = 0;  // frames per second, 0 = as fast as possible
  bool forceIncomplete = false;

  std::uint64_t PayloadSize() const { return ImageSize(width, height, pixelFormat); }
};

}  // namespace kdsim

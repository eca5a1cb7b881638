// Settings of a device's camera that only its features use: the acquisition engine reads none
// of them but the exposure time its chunk reports. They live with the device, so they survive
// closing and reopening it.
#pragma once

#include <array>
#include <cstdint>

#include "KdSimControl.h"
#include "KdSimRegisters.h"

namespace kdsim {

struct CameraFeatures {
  std::uint32_t acquisitionMode = 0;  // Continuous
  std::uint32_t acquisitionFrameCount = 1;
  double exposureTime = 10.0;         // microseconds: the least, so the camera runs at its fastest
  double gain = 0.0;                  // dB
  std::uint32_t triggerSelector = 0;  // FrameStart
  std::uint32_t triggerSource = 0;    // Software
  std::uint32_t testPattern = 1;      // GreyDiagonalRampMoving
  std::uint32_t temperatureSelector = 0;
  std::uint32_t eventSelector = 0;
  std::array<std::uint32_t, KDSIM_EVENT_COUNT> eventNotification{};
  std::uint32_t chunkSelector = 0;
};

}  // namespace kdsim

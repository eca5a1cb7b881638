// The virtual camera of one device: what the sensor produces and how frames are started.
// Control calls and the remote device's registers change it only through CameraControl.h.
#pragma once

#include <array>
#include <cstdint>

#include "KdSimControl.h"
#include "KdSimPattern.h"
#include "KdSimRegisters.h"
#include "engine/FrameParts.h"

namespace kdsim {

// Which chunks frames carry (KdSimRegisters.h); every chunk value is 8 bytes.
struct ChunkSettings {
  bool active = false;
  std::array<bool, KDSIM_CHUNK_COUNT> enable{true, true, true};

  // Bytes after the image: its trailer, then each enabled chunk with its trailer.
  std::uint64_t Bytes() const {
    if (!active) return 0;
    std::uint64_t bytes = KDSIM_CHUNK_TRAILER_SIZE;
    for (const bool on : enable)
      if (on) bytes += 8 + KDSIM_CHUNK_TRAILER_SIZE;
    return bytes;
  }
};

struct Camera {
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  std::uint32_t pixelFormat = KDSIM_PIXEL_MONO8;
  std::uint32_t offsetX = 0;  // region of interest: width + offsetX <= KDSIM_MAX_WIDTH
  std::uint32_t offsetY = 0;
  bool armed = true;                    // AcquisitionStart / AcquisitionStop
  std::uint64_t acquisitionFrames = 0;  // started since armed, in SingleFrame or MultiFrame
  bool triggerMode = false;
  std::uint64_t pendingTriggers = 0;
  double frameRate = 0;  // frames per second, 0 = as fast as possible
  bool forceIncomplete = false;
  std::uint32_t componentSelector = KDSIM_COMPONENT_INTENSITY;
  std::uint32_t componentsEnabled = 1u << KDSIM_COMPONENT_INTENSITY;  // bit k: component k
  ChunkSettings chunks;

  FrameParts Parts() const { return LayOutParts(componentsEnabled, width, height, pixelFormat); }
  std::uint64_t PayloadSize() const {
    const FrameParts parts = Parts();
    return (parts.count ? parts.TotalSize() : ImageSize(width, height, pixelFormat)) +
           chunks.Bytes();
  }
};

}  // namespace kdsim

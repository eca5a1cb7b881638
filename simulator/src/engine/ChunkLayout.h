// The chunks a frame carries after its image, in the layout KdSimRegisters.h describes.
#pragma once

#include <cstdint>

#include "core/Modules.h"
#include "engine/Camera.h"

namespace kdsim {

struct ChunkValues {
  std::uint64_t timestamp;
  double exposureTime;
  std::uint64_t frameId;
};

// Writes the image's trailer and the enabled chunks behind `imageSize` bytes of `memory`, which
// holds at least imageSize + settings.Bytes() bytes, and lists them (image first) in `frame`.
void WriteChunks(std::uint8_t* memory, std::uint64_t imageSize, const ChunkSettings& settings,
                 const ChunkValues& values, FrameInfo& frame);

}  // namespace kdsim

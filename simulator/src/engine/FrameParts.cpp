/*
 * Turns a mask of enabled components into planes laid end to end, taking each plane's format and
 * data type from a table. No gaps are left between planes, so the total size is also where the
 * last one ends.
 */
#include "engine/FrameParts.h"

#include <GenTL/GenTL.h>
#include "KdSimPattern.h"
#include "KdSimRegisters.h"

namespace kdsim {
namespace {

struct ComponentKind {
  std::uint32_t pixelFormat;  // 0: the camera's
  std::int32_t dataType;
};

// Indexed by component number, so the rows must stay in the order of the mask bits.
constexpr ComponentKind kComponents[KDSIM_COMPONENT_COUNT] = {
    {0, GenTL::PART_DATATYPE_2D_IMAGE},
    {KDSIM_PIXEL_COORD3D_C16, GenTL::PART_DATATYPE_3D_IMAGE},
    {KDSIM_PIXEL_CONFIDENCE8, GenTL::PART_DATATYPE_CONFIDENCE_MAP},
};

}  // namespace

std::uint64_t FrameParts::TotalSize() const {
  std::uint64_t total = 0;
  for (std::uint32_t k = 0; k < count; ++k) total += parts[k].size;
  return total;
}

FrameParts LayOutParts(std::uint32_t enabledMask, std::uint32_t width, std::uint32_t height,
                       std::uint32_t intensityFormat) {
  FrameParts frame;
  if (enabledMask == (1u << KDSIM_COMPONENT_INTENSITY)) return frame;
  std::size_t offset = 0;
  for (std::uint32_t c = 0; c < KDSIM_COMPONENT_COUNT; ++c) {
    if ((enabledMask & (1u << c)) == 0) continue;
    FramePart& part = frame.parts[frame.count++];
    part.component = c;
    part.pixelFormat = kComponents[c].pixelFormat ? kComponents[c].pixelFormat : intensityFormat;
    part.dataType = kComponents[c].dataType;
    part.offset = offset;
    part.size = static_cast<std::size_t>(ImageSize(width, height, part.pixelFormat));
    // For 4 x 2 pixels, an 8-bit intensity plane and the 16-bit coordinate plane start at 0 and 8,
    // and offset ends at 24.
    offset += part.size;
  }
  return frame;
}

}  // namespace kdsim

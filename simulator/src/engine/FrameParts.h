// The parts of a multi-part frame: which components a camera sends, in what format, and where
// each part lies in the buffer (one plane after another, in component order).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kdsim {

struct FramePart {
  std::uint32_t component = 0;  // KDSIM_COMPONENT_..., also the part's data purpose ID
  std::uint32_t pixelFormat = 0;
  std::int32_t dataType = 0;  // PART_DATATYPE_...
  std::size_t offset = 0;     // from the buffer's start
  std::size_t size = 0;       // the whole plane
};

struct FrameParts {
  std::array<FramePart, 3> parts{};
  std::uint32_t count = 0;  // 0: a single-part image
  std::uint64_t TotalSize() const;
};

// Bit k of `enabledMask` enables component k. The intensity image alone gives no parts.
FrameParts LayOutParts(std::uint32_t enabledMask, std::uint32_t width, std::uint32_t height,
                       std::uint32_t intensityFormat);

}  // namespace kdsim

// Reading grey and Bayer samples of any packing as plain 16-bit values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/PixelFormatTable.h"
#include "image/SourceImage.h"

namespace KdGenericDeviceAccess::detail {

// Writes `count` samples of the run to `out`, each the raw value of its `sampleBits` bits.
void UnpackSamples(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                   std::uint16_t* out) noexcept;

}  // namespace KdGenericDeviceAccess::detail

// Reading grey and Bayer samples of any packing as plain 16-bit values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/PixelFormatTable.h"
#include "image/SourceImage.h"

namespace KdGenericDeviceAccess::detail {

// Writes `count` samples of the run to `out`, each the value of its `sampleBits` bits
// shifted left by `shift` (0 for the raw value).
void UnpackSamples(const PixelFormatEntry& entry, PixelRun run, std::size_t count,
                   std::uint16_t* out, unsigned shift = 0) noexcept;

}  // namespace KdGenericDeviceAccess::detail

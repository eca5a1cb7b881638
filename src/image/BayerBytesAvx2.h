// The interior of an 8-bit Bayer line by hand in AVX2: the two column parities computed
// apart, exact to the plain loop's means, 32 pixels at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/WideKernels.h"

namespace KdGenericDeviceAccess::detail {

#if KDGA_WIDE_KERNELS
// Pixels 1 to count of a line (windows as the plain loop takes them: `up`, `mid` and `down`
// at column 0; `phase` 0 when column 1 holds this line's colour) into RGB8 at `out`. Returns
// the pixels done: count, or 0 for lines of fewer than 32. Only where RunsWideKernels().
KDGA_WIDE_TARGET std::size_t DemosaicBytesAvx2(const std::uint8_t* up, const std::uint8_t* mid,
                                               const std::uint8_t* down, std::size_t count,
                                               unsigned phase, bool redLine,
                                               std::uint8_t* out) noexcept;
#endif

}  // namespace KdGenericDeviceAccess::detail

// Bilinear demosaic of Bayer sources to RGB8.
#pragma once

#include <cstdint>

#include "image/SourceImage.h"

namespace KdGenericDeviceAccess::detail {

// The source is at least 2 x 2; `rgb` holds width x height RGB8 pixels. Sources of more
// than 8 bits take three unpacked lines of working memory (may throw std::bad_alloc).
void DemosaicBayer(const SourceImage& source, std::uint8_t* rgb);

}  // namespace KdGenericDeviceAccess::detail

// Grey sources to Mono8, Mono16 or RGB8.
#pragma once

#include <cstdint>

#include "KdGenericDeviceAccess/ImageConverter.h"
#include "image/SourceImage.h"

namespace KdGenericDeviceAccess::detail {

// `out` holds width x height pixels of the target.
void ConvertGrey(const SourceImage& source, CImageTarget target, std::uint8_t* out) noexcept;

}  // namespace KdGenericDeviceAccess::detail

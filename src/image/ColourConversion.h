// Colour sources (RGB and BGR with or without alpha, YCbCr 4:2:2) to RGB8.
#pragma once

#include <cstdint>

#include "image/SourceImage.h"

namespace KdGenericDeviceAccess::detail {

// `rgb` holds width x height RGB8 pixels.
void ConvertRgb(const SourceImage& source, std::uint8_t* rgb) noexcept;
// The width is even.
void ConvertYuv422(const SourceImage& source, std::uint8_t* rgb) noexcept;

}  // namespace KdGenericDeviceAccess::detail

// Numpy arrays of a frame: views of the buffer where the pixel format has a numpy layout,
// converted images otherwise.
#pragma once

#include <memory>
#include <string>

#include <pybind11/numpy.h>

#include "CameraState.h"

namespace kdga_python {

// kdga.Error once the frame is released.
void RequireUnreleased(const FrameState& state);

// The frame's pixel format: the buffer's own, else the camera's PixelFormat feature; 0 when
// neither tells.
std::uint64_t FramePixelFormat(FrameState& state);

// The frame as an array: a view (height, width[, channels]) for unpacked formats, which keeps
// the buffer out of the queue while it lives; a converted copy for the others.
pybind11::array FrameArray(const std::shared_ptr<FrameState>& state);
// Part `index` of a multi-part frame as an array, by the same rule as FrameArray; IndexError
// beyond the parts.
pybind11::array PartArray(const std::shared_ptr<FrameState>& state, std::uint32_t index);
// The filled bytes as a one-dimensional uint8 view.
pybind11::array FrameBytes(const std::shared_ptr<FrameState>& state);
// A converted copy: target "Mono8", "Mono16" or "RGB8".
pybind11::array ConvertFrame(const std::shared_ptr<FrameState>& state, const std::string& target);

}  // namespace kdga_python

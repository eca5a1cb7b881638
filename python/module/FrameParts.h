// The parts of a multi-part frame and the chunk values of a frame, both read on access.
#pragma once

#include <memory>

#include <pybind11/pybind11.h>

#include "CameraState.h"

namespace kdga_python {

// Registers kdga.Part.
void RegisterParts(pybind11::module_& module);
// A kdga.Part per part of the frame; empty when the frame is not multi-part.
pybind11::list FrameParts(const std::shared_ptr<FrameState>& state);
// Chunk feature name -> value for the frame; empty when chunk mode is off.
pybind11::dict FrameChunks(const std::shared_ptr<FrameState>& state);

}  // namespace kdga_python

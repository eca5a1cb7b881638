// The parts of the kdga module, each registered by its own file.
#pragma once

#include <pybind11/pybind11.h>

namespace kdga_python {

void RegisterFeatures(pybind11::module_& module);
void RegisterCamera(pybind11::module_& module);
void RegisterFrames(pybind11::module_& module);

}  // namespace kdga_python

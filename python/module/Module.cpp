// import kdga: cameras of any GenTL producer, their features, and frames as numpy arrays.
#include <pybind11/numpy.h>

#include "Bindings.h"
#include "OperationLog.h"

PYBIND11_MODULE(kdga, module) {
  module.doc() = "Cameras of any GenTL producer: features, and frames as numpy arrays.";
  pybind11::module_::import("numpy");
  kdga_python::InstallOperationLog();
  kdga_python::RegisterErrors(module);
  kdga_python::RegisterFeatures(module);
  kdga_python::RegisterFrames(module);
  kdga_python::RegisterCamera(module);
}

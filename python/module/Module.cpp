// The extension of the kdga package: cameras of any GenTL producer, their features, and
// frames as numpy arrays. The package's __init__.py re-exports it with the manual.
#include <pybind11/numpy.h>

#include "Bindings.h"
#include "OperationLog.h"

PYBIND11_MODULE(_kdga, module) {
  module.doc() = "The compiled part of kdga; import kdga instead.";
  module.attr("__version__") = KDGA_VERSION;
  pybind11::module_::import("numpy");
  kdga_python::InstallOperationLog();
  // Classes and functions take their __module__, and signatures their type names, from the
  // module's name: the package's, which is where users meet them.
  const pybind11::object name = module.attr("__name__");
  module.attr("__name__") = "kdga";
  kdga_python::RegisterErrors(module);
  kdga_python::RegisterFeatures(module);
  kdga_python::RegisterFrames(module);
  kdga_python::RegisterCamera(module);
  module.attr("__name__") = name;
}

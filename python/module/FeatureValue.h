// A feature's value as a Python object, shared by the feature bindings and frame chunks.
#pragma once

#include <memory>

#include <pybind11/pybind11.h>

#include <KdGenericDeviceAccess/Feature.h>

namespace kdga_python {

// bool, int, float or str by the feature's kind; TypeError for kinds without a value,
// kdga.Error when the read fails.
pybind11::object FeatureValue(const std::shared_ptr<KdGenericDeviceAccess::CFeature>& feature);

}  // namespace kdga_python

// A feature's value as a Python object, shared by the feature bindings and frame chunks.
#pragma once

#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include <KdGenericDeviceAccess/Feature.h>

namespace kdga_python {

// The producer's 8-bit text as str: UTF-8, bytes that are not kept as surrogate escapes, so
// that any text read can be written back unchanged.
pybind11::str Text(const std::string& text);

// "integer", "float", ... as Feature.kind gives it.
const char* KindName(const KdGenericDeviceAccess::CFeature& feature);
std::string FeatureName(KdGenericDeviceAccess::CFeature& feature);

// bool, int, float or str by the feature's kind; TypeError for kinds without a value,
// kdga.Error when the read fails.
pybind11::object FeatureValue(const std::shared_ptr<KdGenericDeviceAccess::CFeature>& feature);

// Writes a value of the type the feature's kind takes (an enumeration takes an entry name or
// an entry's integer value): TypeError, OverflowError or ValueError naming the feature, its
// kind and what it takes for any other; kdga.Error when the feature refuses it, its text
// ending with `note`.
void SetFeatureValue(const std::shared_ptr<KdGenericDeviceAccess::CFeature>& feature,
                     const pybind11::handle& value, const std::string& note = {});

}  // namespace kdga_python

// kdga.FeatureMap and kdga.Feature: typed values, ranges, entries, commands and callbacks.
#include <map>
#include <memory>
#include <string>

#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>

#include "Bindings.h"
#include "FeatureValue.h"
#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;
using FeaturePtr = std::shared_ptr<kda::CFeature>;
using MapPtr = std::shared_ptr<kda::CFeatureMap>;

namespace kdga_python {
namespace {

const std::map<Kind, const char*> kKindNames{{Kind::BOOLEAN, "boolean"},
                                             {Kind::COMMAND, "command"},
                                             {Kind::ENUMERATION, "enumeration"},
                                             {Kind::ENUMERATIONENTRY, "entry"},
                                             {Kind::FLOAT, "float"},
                                             {Kind::INTEGER, "integer"},
                                             {Kind::STRING, "string"},
                                             {Kind::CATEGORY, "category"},
                                             {Kind::INVALID, "invalid"}};

const char* KindName(const kda::CFeature& feature) {
  auto it = kKindNames.find(feature.FeatureType());
  return it == kKindNames.end() ? "invalid" : it->second;
}

std::string Name(kda::CFeature& feature) {
  return feature.GetName().value_or("?");
}

[[noreturn]] void RaiseKind(kda::CFeature& feature, const char* what) {
  throw py::type_error("the " + std::string(KindName(feature)) + " feature '" + Name(feature) +
                       "' has no " + what);
}

py::object GetValue(const FeaturePtr& feature) {
  OperationScope scope;
  py::object value;
  switch (feature->FeatureType()) {
    case Kind::BOOLEAN:
      value = py::bool_(feature->GetBooleanValue());
      break;
    case Kind::INTEGER:
      value = py::int_(feature->GetIntegerValue());
      break;
    case Kind::FLOAT:
      value = py::float_(feature->GetFloatValue());
      break;
    case Kind::STRING:
      value = py::cast(feature->GetStringValue());
      break;
    case Kind::ENUMERATION:
      value = py::cast(feature->GetEnumerationValue());
      break;
    case Kind::ENUMERATIONENTRY:
      value = py::cast(feature->GetEnumEntryName());
      break;
    default:
      RaiseKind(*feature, "value");
  }
  scope.RaiseIfFailed("cannot read " + Name(*feature));
  return value;
}

void SetValue(const FeaturePtr& feature, const py::object& value) {
  OperationScope scope;
  bool ok = false;
  switch (feature->FeatureType()) {
    case Kind::BOOLEAN:
      ok = feature->SetBooleanValue(value.cast<bool>());
      break;
    case Kind::INTEGER:
      if (py::isinstance<py::float_>(value))
        throw py::type_error("an integer feature takes an int");
      ok = feature->SetIntegerValue(value.cast<std::int64_t>());
      break;
    case Kind::FLOAT:
      ok = feature->SetFloatValue(value.cast<double>());
      break;
    case Kind::STRING:
      ok = feature->SetStringValue(value.cast<std::string>());
      break;
    case Kind::ENUMERATION:
      ok = feature->SetEnumerationValue(value.cast<std::string>());
      break;
    default:
      RaiseKind(*feature, "value to set");
  }
  if (!ok)
    scope.Raise("cannot set " + Name(*feature) + " to " + py::str(value).cast<std::string>());
}

enum class Bound { Min, Max, Inc };

// Minimum, maximum or increment of an integer or float feature.
py::object Range(const FeaturePtr& feature, Bound bound) {
  OperationScope scope;
  py::object value;
  kda::CFeature& f = *feature;
  if (f.FeatureType() == Kind::INTEGER) {
    value = py::int_(bound == Bound::Min   ? f.GetIntegerMin()
                     : bound == Bound::Max ? f.GetIntegerMax()
                                           : f.GetIntegerInc());
  } else if (f.FeatureType() == Kind::FLOAT) {
    value = py::float_(bound == Bound::Min   ? f.GetFloatMin()
                       : bound == Bound::Max ? f.GetFloatMax()
                                             : f.GetFloatInc());
  } else {
    RaiseKind(f, "range");
  }
  scope.RaiseIfFailed("cannot read the range of " + Name(f));
  return value;
}

std::vector<std::string> Entries(const FeaturePtr& feature) {
  if (feature->FeatureType() != Kind::ENUMERATION) RaiseKind(*feature, "entries");
  OperationScope scope;
  const auto nodes = feature->GetEnumerationNodes();
  if (!nodes) scope.Raise("cannot read the entries of " + Name(*feature));
  std::vector<std::string> names;
  for (const auto& node : *nodes) {
    if (auto name = node->GetEnumEntryName()) names.push_back(*name);
  }
  return names;
}

void Execute(const FeaturePtr& feature) {
  if (feature->FeatureType() != Kind::COMMAND) RaiseKind(*feature, "execute()");
  OperationScope scope;
  if (!feature->ExecuteCommand()) scope.Raise("cannot execute " + Name(*feature));
}

// The Python callable of a feature's callback. The library may drop the callback on any
// thread, so the callable is released with the GIL held.
struct PythonCallback {
  py::object callable;
  explicit PythonCallback(py::object function) : callable(std::move(function)) {}
  ~PythonCallback() {
    py::gil_scoped_acquire gil;
    callable = py::object();
  }
  void operator()(const py::object& feature) const {
    py::gil_scoped_acquire gil;
    try {
      callable(feature);
    } catch (py::error_already_set& error) {
      // Nothing up the library's stack can take a Python exception.
      error.discard_as_unraisable("kdga feature callback");
    }
  }
};

void SetCallback(const FeaturePtr& feature, const py::object& function) {
  feature->UnregisterCallback();
  if (function.is_none()) return;
  if (!PyCallable_Check(function.ptr())) throw py::type_error("the callback must be callable");
  auto callback = std::make_shared<PythonCallback>(function);
  std::weak_ptr<kda::CFeature> weak = feature;
  feature->RegisterCallback([callback, weak] {
    if (auto alive = weak.lock()) {
      py::gil_scoped_acquire gil;
      (*callback)(py::cast(alive));
    }
  });
}

FeaturePtr Lookup(const MapPtr& map, const std::string& name) {
  auto feature = map->Find(name);
  if (!feature) throw py::key_error("no feature '" + name + "'");
  return feature;
}

FeaturePtr LookupAttribute(const MapPtr& map, const std::string& name) {
  auto feature = map->Find(name);
  if (!feature) throw py::attribute_error("no feature '" + name + "'");
  return feature;
}

}  // namespace

py::object FeatureValue(const FeaturePtr& feature) {
  return GetValue(feature);
}

void RegisterFeatures(py::module_& module) {
  py::class_<kda::CFeature, FeaturePtr>(module, "Feature",
                                        "One feature of a module, used through its kind.")
      .def_property_readonly("name", [](kda::CFeature& f) { return Name(f); })
      .def_property_readonly("kind", [](kda::CFeature& f) { return KindName(f); })
      .def_property_readonly("display_name", &kda::CFeature::GetDisplayName)
      .def_property_readonly("description", &kda::CFeature::GetDescription)
      .def_property_readonly("unit", &kda::CFeature::GetUnit)
      .def_property_readonly("readable", &kda::CFeature::IsReadable)
      .def_property_readonly("writable", &kda::CFeature::IsWriteable)
      .def_property_readonly("available", &kda::CFeature::IsAvailable)
      .def_property("value", &GetValue, &SetValue, "the typed value; setting it writes it")
      .def_property_readonly("min", [](const FeaturePtr& f) { return Range(f, Bound::Min); })
      .def_property_readonly("max", [](const FeaturePtr& f) { return Range(f, Bound::Max); })
      .def_property_readonly("inc", [](const FeaturePtr& f) { return Range(f, Bound::Inc); })
      .def_property_readonly("entries", &Entries, "the entry names of an enumeration")
      .def("execute", &Execute, "runs a command")
      .def("set_callback", &SetCallback, py::arg("callback"),
           "calls callback(feature) when the feature changes; None removes it")
      .def("__repr__",
           [](kda::CFeature& f) { return "<kdga.Feature " + Name(f) + " (" + KindName(f) + ")>"; });

  py::class_<kda::CFeatureMap, MapPtr>(module, "FeatureMap",
                                       "The features of one module, by name or as attributes.")
      .def("__getitem__", &Lookup)
      .def("__getattr__", &LookupAttribute)
      .def("__contains__",
           [](const MapPtr& map, const std::string& name) { return map->Find(name) != nullptr; })
      .def("__len__", [](const MapPtr& map) { return map->Features().size(); })
      .def(
          "__iter__",
          [](const MapPtr& map) {
            return py::make_iterator(map->Features().begin(), map->Features().end());
          },
          py::keep_alive<0, 1>())
      .def("names", [](const MapPtr& map) {
        std::vector<std::string> names;
        for (const auto& feature : map->Features()) names.push_back(Name(*feature));
        return names;
      });
}

}  // namespace kdga_python

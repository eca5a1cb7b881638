// kdga.FeatureMap and kdga.Feature: typed values, ranges, entries, commands, texts and
// callbacks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "Bindings.h"
#include "FeatureHandles.h"
#include "FeatureValue.h"
#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga_python {

void RequireOpen(const std::weak_ptr<CameraState>& camera) {
  const auto state = camera.lock();
  if (!state || state->closed) RaiseError("the camera is closed");
}

namespace {

[[noreturn]] void RaiseKind(kda::CFeature& feature, const char* what) {
  throw py::type_error("the " + std::string(KindName(feature)) + " feature '" +
                       FeatureName(feature) + "' has no " + what);
}

enum class Bound { Min, Max, Inc };

// Minimum, maximum or increment of an integer or float feature.
py::object Range(const FeatureHandle& handle, Bound bound) {
  kda::CFeature& f = handle.Require();
  OperationScope scope;
  py::object value;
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
  scope.RaiseIfFailed("cannot read the range of " + FeatureName(f));
  return value;
}

std::vector<py::str> Entries(const FeatureHandle& handle) {
  kda::CFeature& f = handle.Require();
  if (f.FeatureType() != Kind::ENUMERATION) RaiseKind(f, "entries");
  OperationScope scope;
  const auto nodes = f.GetEnumerationNodes();
  if (!nodes) scope.Raise("cannot read the entries of " + FeatureName(f));
  std::vector<py::str> names;
  for (const auto& node : *nodes) {
    if (auto name = node->GetEnumEntryName()) names.push_back(Text(*name));
  }
  return names;
}

void Execute(const FeatureHandle& handle) {
  kda::CFeature& f = handle.Require();
  if (f.FeatureType() != Kind::COMMAND) RaiseKind(f, "execute()");
  OperationScope scope;
  if (!f.ExecuteCommand()) scope.Raise("cannot execute " + FeatureName(f));
}

// A text of the feature's node; None when it has none.
py::object NodeText(const std::optional<std::string>& text) {
  return text && !text->empty() ? py::object(Text(*text)) : py::object(py::none());
}

const char* const kVisibilities[] = {"beginner", "expert", "guru", "invisible"};

const char* Visibility(kda::CFeature& feature) {
  const std::int32_t level = feature.GetVisibility();
  return level >= 0 && level < 4 ? kVisibilities[level] : "invisible";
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
    try {
      callable(feature);
    } catch (py::error_already_set& error) {
      // Nothing up the library's stack can take a Python exception.
      error.discard_as_unraisable("kdga feature callback");
    }
  }
};

void SetCallback(const FeatureHandle& handle, const py::object& function) {
  kda::CFeature& f = handle.Require();
  f.UnregisterCallback();
  if (function.is_none()) return;
  if (!PyCallable_Check(function.ptr())) throw py::type_error("the callback must be callable");
  auto callback = std::make_shared<PythonCallback>(function);
  // Weak references: the feature's own callback must not keep it or its camera alive.
  std::weak_ptr<kda::CFeature> weak = handle.feature;
  std::weak_ptr<CameraState> camera = handle.camera;
  f.RegisterCallback([callback, weak, camera] {
    if (auto alive = weak.lock()) {
      py::gil_scoped_acquire gil;
      (*callback)(py::cast(FeatureHandle{alive, camera}));
    }
  });
}

std::string Repr(const FeatureHandle& handle) {
  kda::CFeature& f = *handle.feature;
  std::string text = "<kdga.Feature " + FeatureName(f) + " (" + KindName(f) + ")";
  const auto camera = handle.camera.lock();
  if (!camera || camera->closed) return text + ", camera closed>";
  static const Kind kValued[] = {Kind::BOOLEAN, Kind::INTEGER,     Kind::FLOAT,
                                 Kind::STRING,  Kind::ENUMERATION, Kind::ENUMERATIONENTRY};
  for (Kind kind : kValued) {
    if (f.FeatureType() != kind) continue;
    if (!f.IsReadable()) return text + ", not readable>";
    try {
      return text + " = " + py::repr(FeatureValue(handle.feature)).cast<std::string>() + ">";
    } catch (py::error_already_set&) {
      return text + ", unreadable>";
    }
  }
  return text + ">";
}

FeatureHandle Lookup(const MapHandle& handle, const std::string& name) {
  auto feature = handle.Require().Find(name);
  if (!feature) throw py::key_error("no feature '" + name + "'");
  return FeatureHandle{feature, handle.camera};
}

FeatureHandle LookupAttribute(const MapHandle& handle, const std::string& name) {
  auto feature = handle.Require().Find(name);
  if (!feature) throw py::attribute_error("no feature '" + name + "'");
  return FeatureHandle{feature, handle.camera};
}

std::vector<py::str> Names(const MapHandle& handle) {
  std::vector<py::str> names;
  for (const auto& feature : handle.Require().Features()) {
    names.push_back(Text(FeatureName(*feature)));
  }
  return names;
}

const std::shared_ptr<kda::CFeature>& Checked(const FeatureHandle& handle) {
  handle.Require();
  return handle.feature;
}

// Why a camera may refuse writes it takes otherwise: many features are locked while it
// acquires, and a stopped acquisition runs on while frames or arrays hold its buffers.
std::string AcquisitionNote(const FeatureHandle& handle) {
  const auto camera = handle.camera.lock();
  if (!camera) return {};
  if (camera->stopPending) {
    return " (the stopped acquisition runs on while live frames or arrays hold " +
           std::to_string(camera->heldFrames) + " of its buffers)";
  }
  return camera->Acquiring() ? " (while the camera is acquiring)" : "";
}

// A read-only property of the feature, after the camera check.
template <typename Getter>
auto Property(Getter getter) {
  return [getter](const FeatureHandle& handle) { return getter(handle.Require()); };
}

}  // namespace

void RegisterFeatures(py::module_& module) {
  py::class_<FeatureHandle>(module, "Feature",
                            "One feature of a module, used through its kind (`kind`). Reading "
                            "or writing `value` talks to the device at once.")
      .def_property_readonly("name",
                             Property([](kda::CFeature& f) { return Text(FeatureName(f)); }),
                             "the feature's name, as `features.<name>` finds it")
      .def_property_readonly("kind", Property([](kda::CFeature& f) { return KindName(f); }),
                             "'integer', 'float', 'boolean', 'string', 'enumeration', "
                             "'command', 'category', 'entry' or 'invalid'")
      .def_property_readonly(
          "display_name", Property([](kda::CFeature& f) { return NodeText(f.GetDisplayName()); }),
          "the name to show a user; None when the description gives none")
      .def_property_readonly("description", Property([](kda::CFeature& f) {
                               auto text = f.GetDescription();
                               return NodeText(text && !text->empty() ? text : f.GetToolTip());
                             }),
                             "what the feature does: the description's long text, else its "
                             "tooltip; None when it has neither")
      .def_property_readonly("tooltip",
                             Property([](kda::CFeature& f) { return NodeText(f.GetToolTip()); }),
                             "the description's short text; None when it has none")
      .def_property_readonly("unit",
                             Property([](kda::CFeature& f) { return NodeText(f.GetUnit()); }),
                             "the unit of the value ('us', 'px', ...); None when it has none")
      .def_property_readonly("visibility", Property(&Visibility),
                             "who the feature is meant for: 'beginner', 'expert', 'guru' or "
                             "'invisible'")
      .def_property_readonly("readable", Property([](kda::CFeature& f) { return f.IsReadable(); }),
                             "whether the value can be read now")
      .def_property_readonly("writable", Property([](kda::CFeature& f) { return f.IsWriteable(); }),
                             "whether the value can be written now")
      .def_property_readonly("available",
                             Property([](kda::CFeature& f) { return f.IsAvailable(); }),
                             "whether the feature is available in the device's current state")
      .def_property(
          "value", [](const FeatureHandle& h) { return FeatureValue(Checked(h)); },
          [](const FeatureHandle& h, const py::object& value) {
            SetFeatureValue(Checked(h), value, AcquisitionNote(h));
          },
          "the value, typed by kind: bool, int, float, str, or an enumeration's entry name. "
          "Setting it writes it: an enumeration also takes an entry's integer value. A wrong "
          "type raises TypeError (OverflowError, ValueError) naming what the feature takes; a "
          "refusal by the device raises kdga.Error")
      .def_property_readonly(
          "min", [](const FeatureHandle& h) { return Range(h, Bound::Min); },
          "the smallest value of an integer or float feature")
      .def_property_readonly(
          "max", [](const FeatureHandle& h) { return Range(h, Bound::Max); },
          "the largest value of an integer or float feature")
      .def_property_readonly(
          "inc", [](const FeatureHandle& h) { return Range(h, Bound::Inc); },
          "the step between values of an integer or float feature (kdga.Error when a float "
          "has none)")
      .def_property_readonly("entries", &Entries, "the entry names of an enumeration")
      .def("execute", &Execute, "runs a command feature")
      .def("set_callback", &SetCallback, py::arg("callback"),
           "calls callback(feature) whenever the feature changes, on the thread that changed "
           "it; None removes it. An exception in the callback goes to sys.unraisablehook")
      .def("__repr__", &Repr);

  py::class_<MapHandle>(module, "FeatureMap",
                        "The features of one module, by name (`features['Width']`) or as "
                        "attributes (`features.Width`); iterating gives every feature.")
      .def("__getitem__", &Lookup, py::arg("name"), "the feature of that name; KeyError if none")
      .def("__getattr__", &LookupAttribute, py::arg("name"),
           "the feature of that name; AttributeError if none")
      .def(
          "__contains__",
          [](const MapHandle& h, const std::string& name) {
            return h.Require().Find(name) != nullptr;
          },
          py::arg("name"))
      .def("__len__", [](const MapHandle& h) { return h.Require().Features().size(); })
      .def("__iter__",
           [](const MapHandle& h) {
             py::list features;
             for (const auto& feature : h.Require().Features()) {
               features.append(FeatureHandle{feature, h.camera});
             }
             return py::iter(features);
           })
      .def("__dir__",
           [](const py::object& self) {
             // The features first, then the map's own members, for tab completion.
             py::list names = py::cast(Names(self.cast<const MapHandle&>()));
             for (const auto& name :
                  py::module_::import("builtins").attr("object").attr("__dir__")(self)) {
               names.append(name);
             }
             return names;
           })
      .def("names", &Names, "the names of every feature of the module")
      .def("__repr__", [](const MapHandle& h) {
        const auto camera = h.camera.lock();
        if (!camera || camera->closed) return std::string("<kdga.FeatureMap, camera closed>");
        return "<kdga.FeatureMap of " + std::to_string(h.map->Features().size()) + " features>";
      });
}

}  // namespace kdga_python

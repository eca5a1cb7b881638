// kdga.Camera, kdga.open_camera, kdga.devices and kdga.producers.
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <pybind11/stl.h>

#include <KdGenericDeviceAccess/Camera.h>
#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/ProducerDiscovery.h>

#include "Bindings.h"
#include "CameraState.h"
#include "FeatureHandles.h"
#include "FrameTaking.h"
#include "OperationLog.h"
#include "Timeouts.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

namespace kdga_python {

// Gives Python its cameras, settings, statistics and frame iteration on top of a shared
// CameraState. OpenCamera fills that state, and Require guards access to its camera: it raises
// once close() was called, even while the camera object still exists because frames hold buffers.
// Close marks the state, calls Settle and lists a camera that stays open, so that a later failed
// open can name it. Opening, listing and settings calls run inside an OperationScope, whose Raise
// reports their failure. RegisterCamera attaches the types and functions to the module.
kda::CCamera& CameraState::Require() const {
  if (closed || !camera) RaiseError("the camera is closed");
  return *camera;
}

namespace {

// Cameras closed while frames still held their buffers: their devices stay open until then.
std::vector<std::weak_ptr<CameraState>>& ClosingCameras() {
  // One list for the whole process. It holds weak pointers, so being listed keeps no camera open;
  // the frames and arrays that share the state decide that.
  static std::vector<std::weak_ptr<CameraState>> cameras;
  // An entry counts as open while its state is alive and that state still owns a camera. A state
  // that Python still references but whose camera has been let go is dropped as well.
  auto stillOpen = [](const auto& weak) {
    const auto camera = weak.lock();
    return camera && camera->camera;
  };
  // Partition moves the open entries to the front and returns the start of the rest, which is
  // erased. The order of the survivors may change, so nothing may depend on the order of closing.
  // Pruning on each call keeps the list from growing with every camera ever closed.
  cameras.erase(std::partition(cameras.begin(), cameras.end(), stillOpen), cameras.end());
  return cameras;
}

// Names the closed cameras whose frames still hold their devices, for a failed open.
std::string HeldDevicesNote() {
  // Stays empty when no closed camera is held, so the caller can append it unconditionally. Each
  // entry brings its own leading "; ", so two held cameras read as two clauses after the main
  // message.
  std::string note;
  for (const auto& weak : ClosingCameras()) {
    const auto camera = weak.lock();
    // Both pointers are used without a test because ClosingCameras has just removed the entries
    // without a state or a camera. Code added to this loop must not release a camera before its
    // entry is read.
    note += "; the closed camera '" + camera->camera->Description().id + "' stays open while " +
            std::to_string(camera->heldFrames) +
            " of its frames (or their arrays) hold buffers: release them";
  }
  return note;
}

// The timeout is converted before the scope begins, so a failure in the conversion is not reported
// as a failed open. The state is handed to Python only with a camera in it; on failure it is
// dropped with the local pointer.
CameraPtr OpenCamera(const std::optional<std::string>& device,
                     const std::optional<std::string>& producer,
                     std::optional<double> enumerationTimeout, std::uint64_t bufferMemoryLimit) {
  kda::CameraOptions options;
  options.device = device;
  options.producer = producer;
  options.enumerationTimeoutMs = ProducerTimeoutMs(enumerationTimeout);
  options.bufferMemoryLimit = bufferMemoryLimit;
  // Must exist before the library is called: the library answers a failure with a null pointer and
  // a log line, and the scope is what supplies the reason to the Python error.
  OperationScope scope;
  auto state = std::make_shared<CameraState>();
  state->camera = kda::CCamera::Open(options);
  if (!state->camera) scope.Raise("cannot open the camera" + HeldDevicesNote());
  return state;
}

// Closing twice is harmless, since the second call returns at once. This also keeps a state from
// being listed twice in ClosingCameras, for example by close() inside a with block followed by
// __exit__.
void Close(const CameraPtr& state) {
  if (state->closed) return;
  state->closed = true;
  // Read before Settle, after which the camera pointer may be null. The flag is true only if there
  // is an acquisition to stop at this moment.
  state->stopPending = state->camera && state->camera->Acquisition();
  state->Settle();
  // A camera still present after Settle is held by its frames. Listing it here lets
  // HeldDevicesNote explain why opening the same device again fails.
  if (state->camera) ClosingCameras().push_back(state);
}

// One module's map with the camera it belongs to; kdga.Error when the module has none.
using MapGetter = std::shared_ptr<kda::CFeatureMap> (kda::CCamera::*)() const;

// Require runs first, so a closed camera raises that error rather than the one about missing
// features. The handle carries the state along with the map, so the two travel together into
// Python.
MapHandle ModuleMap(const CameraPtr& state, MapGetter getter, const char* module) {
  auto map = (state->Require().*getter)();
  if (!map) RaiseError(std::string("the ") + module + " has no features");
  return MapHandle{std::move(map), state};
}

// One row per read-only map property: name is the Python attribute, while module is the wording
// for the error, as in "the data stream has no features".
struct ModuleMapProperty {
  const char* name;
  MapGetter getter;
  const char* module;
  const char* doc;
};

// RegisterCamera loops over this table, so a further module map needs only a new row here.
const ModuleMapProperty kModuleMaps[] = {
    {"features", &kda::CCamera::RemoteFeatureMap, "camera",
     "the camera's own features (Width, PixelFormat, ExposureTime, ...)"},
    {"system_features", &kda::CCamera::SystemFeatureMap, "system",
     "the features of the producer's system module"},
    {"interface_features", &kda::CCamera::InterfaceFeatureMap, "interface",
     "the features of the interface the camera is on"},
    {"device_features", &kda::CCamera::DeviceFeatureMap, "device module",
     "the features of the producer's device module (not the camera's own)"},
    {"stream_features", &kda::CCamera::StreamFeatureMap, "data stream",
     "the features of the camera's data stream"},
};

// Camera.statistics: counts of the running acquisition, or of the last one once stopped.
struct Statistics {
  std::uint64_t delivered = 0;
  std::uint64_t incomplete = 0;
  std::uint64_t lost = 0;
  double seconds = 0;
  double fps = 0;
  bool acquiring = false;
};

// Returns a snapshot by value: a Statistics object kept in Python does not change as frames
// arrive. Reading it from a closed camera raises through Require.
Statistics ReadStatistics(const CameraPtr& state) {
  kda::CCamera& camera = state->Require();
  const AcquisitionCounts& counts = state->counts;
  Statistics statistics;
  statistics.acquiring = state->Acquiring();
  statistics.delivered = counts.delivered;
  statistics.incomplete = counts.incomplete;
  // A default time point marks an acquisition that never started. Leaving here keeps lost, seconds
  // and fps at zero; otherwise the time would be measured from the clock's epoch.
  if (counts.started == Clock::time_point{}) return statistics;  // never started
  if (const auto& stream = camera.DataStream()) {
    const std::uint64_t lost = stream->GetLostFrames();
    // The stream's counter is compared with its value at the start: 12 now against 10 then gives 2
    // lost. If the counter has fallen below that value, say 3 against 10, the answer is 0, because
    // the unsigned subtraction would wrap to a huge number.
    statistics.lost = lost > counts.lostAtStart ? lost - counts.lostAtStart : 0;
  }
  // A default stop time means the acquisition has not stopped, so the span runs up to now and
  // grows with each reading. After a stop it is fixed.
  const auto end = counts.stopped == Clock::time_point{} ? Clock::now() : counts.stopped;
  statistics.seconds = std::chrono::duration<double>(end - counts.started).count();
  // With no time elapsed the rate stays 0 instead of dividing by zero. Otherwise 50 frames in 2.5
  // seconds give 20 fps.
  if (statistics.seconds > 0) {
    statistics.fps = static_cast<double>(counts.delivered) / statistics.seconds;
  }
  return statistics;
}

std::string Repr(const Statistics& s) {
  char text[200];
  // The casts match %llu, since a 64-bit integer is a different type on some platforms. The size
  // argument bounds the text: a longer result would be cut short, still terminated.
  std::snprintf(
      text, sizeof text,
      "<kdga.Statistics %llu delivered, %llu incomplete, %llu lost, %.1f fps over "
      "%.2f s%s>",
      static_cast<unsigned long long>(s.delivered), static_cast<unsigned long long>(s.incomplete),
      static_cast<unsigned long long>(s.lost), s.fps, s.seconds, s.acquiring ? ", acquiring" : "");
  return text;
}

// Indexed by CSettingsIssue::Kind, so the order must follow that enum: BAD_VALUE is 2 and gives
// "bad value". A new kind needs its word at the same position.
const char* const kIssueKinds[] = {"truncated", "unknown", "bad value", "refused", "failed"};

const char* IssueKind(const kda::CSettingsIssue& issue) {
  // The conversion to an unsigned type turns a negative kind into a very large index, so the
  // single upper bound check below covers both ends and falls back to "failed".
  const auto index = static_cast<std::size_t>(issue.kind);
  return index < std::size(kIssueKinds) ? kIssueKinds[index] : "failed";
}

// Saves or loads the camera's settings through the library; kdga.Error when the file itself
// fails, the report (with the lines it could not save or apply) otherwise.
kda::CSettingsResult Settings(const CameraPtr& state, const py::object& path, bool save) {
  // Raises for a closed camera before the path is looked at. The local copy of the map pointer
  // keeps the map alive during the call.
  auto map = ModuleMap(state, &kda::CCamera::RemoteFeatureMap, "camera").map;
  // The path's bytes as the file system takes them, str, bytes or os.PathLike alike.
  const std::string file = py::bytes(py::module_::import("os").attr("fsencode")(path));
  // Opened after the path conversion, so a wrong path type surfaces as Python's own exception and
  // only the library's work falls under the scope.
  OperationScope scope;
  kda::CSettingsResult result = save ? map->SaveSettings(file) : map->LoadSettings(file);
  // Lines that were skipped do not count as failure: with 40 settings applied and 2 rejected, done
  // is true and the report lists the 2 issues.
  if (!result.done) {
    scope.Raise(std::string("cannot ") +
                (save ? "save the settings to " : "load the settings from ") + file);
  }
  return result;
}

std::string Describe(const kda::DeviceDescription& d) {
  return d.id + " (" + d.vendor + " " + d.model + ", serial " + d.serialNumber + ")";
}

// Tests the state directly instead of calling Require, so printing a closed camera gives text
// rather than an exception. It says closed even while held frames keep the device open.
std::string CameraRepr(const CameraState& state) {
  if (state.closed || !state.camera) return "<kdga.Camera, closed>";
  return "<kdga.Camera " + Describe(state.camera->Description()) +
         (state.Acquiring() ? ", acquiring>" : ">");
}

}  // namespace

// The classes are registered before the functions that return them, so that the signatures
// pybind11 writes into the docstrings show Python names instead of C++ ones.
void RegisterCamera(py::module_& module) {
  py::class_<kda::DeviceDescription>(module, "Device",
                                     "One device as its producer lists it (kdga.devices()).")
      .def_readonly("id", &kda::DeviceDescription::id, "the device's ID at its producer")
      .def_readonly("vendor", &kda::DeviceDescription::vendor, "the maker's name")
      .def_readonly("model", &kda::DeviceDescription::model, "the model's name")
      .def_readonly("serial_number", &kda::DeviceDescription::serialNumber, "the serial number")
      .def_readonly("user_name", &kda::DeviceDescription::userDefinedName,
                    "the user-defined name; '' when none is set")
      .def_readonly("producer", &kda::DeviceDescription::producer,
                    "the path of the producer (.cti) it was found with")
      .def_readonly("interface", &kda::DeviceDescription::interfaceId,
                    "the ID of the interface it is on")
      .def("__repr__",
           [](const kda::DeviceDescription& d) { return "<kdga.Device " + Describe(d) + ">"; });

  // Has no constructor for Python; a stream comes from Camera.frames(). __iter__ returns the very
  // same Python object, so a second loop over it continues where the first one ended.
  py::class_<FrameStream>(module, "FrameStream",
                          "The frames of Camera.frames(): each frame's buffer goes back when "
                          "the next is asked for; the acquisition is held until the loop ends.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &FrameStream::Next,
           "the next frame; StopIteration at the count or after stop(), kdga.Timeout when none "
           "comes in time")
      .def("close", &FrameStream::End,
           "releases the last frame and lets go of the acquisition (as the loop's end does)");

  py::class_<Statistics>(module, "Statistics", "Counts of the running or last acquisition.")
      .def_readonly("delivered", &Statistics::delivered, "frames taken")
      .def_readonly("incomplete", &Statistics::incomplete,
                    "frames taken that the producer marked incomplete")
      .def_readonly("lost", &Statistics::lost,
                    "frames the producer could not deliver for want of a queued buffer")
      .def_readonly("seconds", &Statistics::seconds, "seconds since the start (until the stop)")
      .def_readonly("fps", &Statistics::fps, "frames taken per second over those seconds")
      .def_readonly("acquiring", &Statistics::acquiring, "whether the acquisition still runs")
      .def("__repr__", py::overload_cast<const Statistics&>(&Repr));

  py::class_<kda::CSettingsIssue>(module, "SettingsIssue",
                                  "One line of a settings file not applied, or one feature not "
                                  "saved.")
      .def_property_readonly("kind", &IssueKind,
                             "'truncated', 'unknown', 'bad value', 'refused' or 'failed'")
      .def_readonly("line", &kda::CSettingsIssue::line, "the line in the file; 0 when saving")
      .def_readonly("name", &kda::CSettingsIssue::name, "the feature")
      .def_readonly("message", &kda::CSettingsIssue::message, "why")
      .def("__repr__", [](const kda::CSettingsIssue& i) {
        return "<kdga.SettingsIssue line " + std::to_string(i.line) + " " + i.name + ": " +
               IssueKind(i) + ", " + i.message + ">";
      });
  // Each read of issues builds a new Python list from the vector, so changing that list leaves the
  // report as it was.
  py::class_<kda::CSettingsResult>(module, "SettingsReport",
                                   "What save_settings or load_settings did.")
      .def_readonly("written", &kda::CSettingsResult::written,
                    "lines written to the file, or applied to the features")
      .def_readonly("issues", &kda::CSettingsResult::issues,
                    "the lines not applied or features not saved (kdga.SettingsIssue)")
      .def("__repr__", [](const kda::CSettingsResult& r) {
        return "<kdga.SettingsReport " + std::to_string(r.written) + " written, " +
               std::to_string(r.issues.size()) + " issues>";
      });

  // The holder is the shared pointer that the rest of the code passes around. Map handles and the
  // bound functions can therefore share the state, which may outlive the Python Camera object.
  auto camera = py::class_<CameraState, CameraPtr>(
      module, "Camera",
      "An open camera (kdga.open_camera()): its module chain, features and frames. Use it in "
      "`with`, or close() it.");
  for (const ModuleMapProperty& property : kModuleMaps) {
    // The getter below captures this row by value, so it does not refer to the loop variable,
    // which is gone when Python reads the property.
    const ModuleMapProperty p = property;
    camera.def_property_readonly(
        p.name, [p](const CameraPtr& s) { return ModuleMap(s, p.getter, p.module); }, p.doc);
  }
  // The closed and acquiring properties, close() and the text form skip Require here, so they can
  // be asked of a closed camera. __exit__ returns None, so an exception raised inside the with
  // block goes on to the caller.
  camera
      .def_property_readonly(
          "device", [](const CameraPtr& s) { return s->Require().Description(); },
          "the kdga.Device this camera is")
      .def_property_readonly(
          "closed", [](const CameraPtr& s) { return s->closed; }, "whether close() was called")
      .def_property_readonly(
          "acquiring", [](const CameraPtr& s) { return s->Acquiring(); },
          "whether an acquisition runs")
      .def_property_readonly("statistics", &ReadStatistics,
                             "kdga.Statistics of the running acquisition (or the last one)")
      .def(
          "start",
          [](const CameraPtr& s, std::uint32_t buffers) { StartAcquisition(s, buffers, true); },
          py::arg("buffers") = 4,
          "announces and queues the buffers and starts the camera; it runs until stop()")
      .def("stop", &StopAcquisition,
           "stops the acquisition for everyone: a waiting take() raises kdga.Error, frames() "
           "loops end; frames still held keep their buffers until released")
      .def(
          "take",
          [](const CameraPtr& s, std::optional<double> timeout) {
            // Leaving the argument out means 1 second, while passing None arrives as an empty
            // optional and means no limit.
            return TakeFrame(s, ParseTimeout(timeout));
          },
          py::arg("timeout") = 1.0,
          "the next frame, or None when none came within timeout seconds (None or inf: wait "
          "until one comes). Ctrl-C raises KeyboardInterrupt; stop() or close() from another "
          "thread raises kdga.Error")
      .def(
          "frames",
          [](const CameraPtr& s, std::optional<std::uint64_t> count, std::optional<double> timeout,
             std::uint32_t buffers) {
            // Ownership passes to the Python object, whose default holder is also a unique
            // pointer. An empty count is kept as such and means no end, unlike a count of 0.
            return std::make_unique<FrameStream>(s, count, timeout, buffers);
          },
          py::arg("count") = py::none(), py::arg("timeout") = 1.0, py::arg("buffers") = 4,
          "iterates over count frames (without end for None), each within timeout seconds "
          "(None or inf: no limit) or kdga.Timeout. Starts an acquisition with that many "
          "buffers when none runs; the acquisition runs while any frames() loop or start() "
          "holds it")
      .def(
          "save_settings",
          [](const CameraPtr& s, const py::object& path) { return Settings(s, path, true); },
          py::arg("path"),
          "writes the camera's streamable features to a settings file (name<TAB>value "
          "lines); kdga.SettingsReport, kdga.Error when the file cannot be written")
      .def(
          "load_settings",
          [](const CameraPtr& s, const py::object& path) { return Settings(s, path, false); },
          py::arg("path"),
          "applies a settings file; kdga.SettingsReport lists the lines it could not apply, "
          "kdga.Error when the file cannot be read")
      .def("close", &Close,
           "closes the camera (at once, or once the frames and arrays still held are released); "
           "a take() waiting on another thread raises kdga.Error")
      .def("__enter__", [](const CameraPtr& s) { return s; })
      .def("__exit__", [](const CameraPtr& s, py::args) { Close(s); })
      .def("__repr__", [](const CameraPtr& s) { return CameraRepr(*s); });

  module.def("open_camera", &OpenCamera, py::arg("device") = py::none(),
             py::arg("producer") = py::none(), py::arg("enumeration_timeout") = 0.5,
             py::arg("buffer_memory_limit") = kda::kDefaultBufferMemoryLimit,
             "opens a camera by ID, serial number or user name (the first device not open "
             "already without one) of the producer given, else of those kdga.producers() "
             "names; its acquisitions refuse buffers taking more than buffer_memory_limit bytes "
             "in all; kdga.Error with the library's lines when it cannot");
  module.def(
      "devices",
      [](const std::optional<std::string>& producer, std::optional<double> timeout) {
        OperationScope scope;
        auto devices = kda::CCamera::ListDevices(producer, ProducerTimeoutMs(timeout));
        // An empty list alone is no error, as there may simply be no devices. It raises only if
        // something also failed in the scope; when one producer fails and another lists a device,
        // that device is returned and the failure raises nothing.
        if (devices.empty() && scope.Failed()) scope.Raise("cannot list the devices");
        return devices;
      },
      py::arg("producer") = py::none(), py::arg("enumeration_timeout") = 0.5,
      "every device (kdga.Device) of every producer found, or of the producer given");
  module.def(
      "producers",
      [](const std::optional<std::string>& producer) {
        // Runs without an OperationScope: a failed search gives Python an empty list instead of an
        // exception.
        return kda::CProducerDiscovery::Producers(producer);
      },
      py::arg("producer") = py::none(),
      "the producer paths open_camera and devices look at, in order");
}

}  // namespace kdga_python

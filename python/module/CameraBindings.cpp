// kdga.Camera, kdga.open_camera, kdga.devices and kdga.producers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <pybind11/stl.h>

#include <KdGenericDeviceAccess/Camera.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/ProducerDiscovery.h>

#include "Bindings.h"
#include "CameraState.h"
#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;

namespace kdga_python {

kda::CCamera& CameraState::Require() const {
  if (closed || !camera) RaiseError("the camera is closed");
  return *camera;
}

namespace {

using CameraPtr = std::shared_ptr<CameraState>;
using FramePtr = std::shared_ptr<FrameState>;

// Seconds as the producer's milliseconds; None waits without end.
std::uint64_t TimeoutMs(const std::optional<double>& seconds) {
  if (!seconds) return std::numeric_limits<std::uint64_t>::max();
  if (!(*seconds >= 0)) throw py::value_error("the timeout must be a number of seconds >= 0");
  return static_cast<std::uint64_t>(std::ceil(*seconds * 1000.0));
}

// Cameras closed while frames still held their buffers: their devices stay open until then.
std::vector<std::weak_ptr<CameraState>>& ClosingCameras() {
  static std::vector<std::weak_ptr<CameraState>> cameras;
  auto stillOpen = [](const auto& weak) {
    const auto camera = weak.lock();
    return camera && camera->camera;
  };
  cameras.erase(std::partition(cameras.begin(), cameras.end(), stillOpen), cameras.end());
  return cameras;
}

// Names the closed cameras whose frames still hold their devices, for a failed open.
std::string HeldDevicesNote() {
  std::string note;
  for (const auto& weak : ClosingCameras()) {
    const auto camera = weak.lock();
    note += "; the closed camera '" + camera->camera->Description().id + "' stays open while " +
            std::to_string(camera->heldFrames) +
            " of its frames (or their arrays) hold buffers: release them";
  }
  return note;
}

CameraPtr OpenCamera(const std::optional<std::string>& device,
                     const std::optional<std::string>& producer, double enumerationTimeout,
                     std::uint64_t bufferMemoryLimit) {
  kda::CameraOptions options;
  options.device = device;
  options.producer = producer;
  options.enumerationTimeoutMs = TimeoutMs(enumerationTimeout);
  options.bufferMemoryLimit = bufferMemoryLimit;
  OperationScope scope;
  auto state = std::make_shared<CameraState>();
  state->camera = kda::CCamera::Open(options);
  if (!state->camera) scope.Raise("cannot open the camera" + HeldDevicesNote());
  return state;
}

void Start(const CameraPtr& state, std::uint32_t buffers) {
  kda::CCamera& camera = state->Require();
  if (state->stopPending) {
    RaiseError("frames of the previous acquisition are still held: release them first");
  }
  if (camera.Acquisition()) RaiseError("the camera is already acquiring");
  OperationScope scope;
  if (!camera.StartAcquisition(buffers)) scope.Raise("cannot start the acquisition");
}

// Stops at once, or once the frames still held are released.
void Stop(const CameraPtr& state) {
  if (!state->camera || !state->camera->Acquisition()) return;
  state->stopPending = true;
  state->Settle();
}

void Close(const CameraPtr& state) {
  if (state->closed) return;
  state->closed = true;
  state->stopPending = state->camera && state->camera->Acquisition();
  state->Settle();
  if (state->camera) ClosingCameras().push_back(state);
}

// The next frame, or nullptr when none came in time. The GIL is released while waiting.
FramePtr Take(const CameraPtr& state, std::uint64_t timeoutMs) {
  kda::CCamera& camera = state->Require();
  if (!camera.Acquisition() || state->stopPending) RaiseError("the camera is not acquiring");
  ++state->waitingTakes;
  kda::CFrame frame;
  {
    py::gil_scoped_release unlocked;
    frame = camera.GetFrame(timeoutMs);
  }
  --state->waitingTakes;
  if (state->closed || state->stopPending) {
    frame.Release();
    state->Settle();
    RaiseError(state->closed ? "the camera was closed while waiting for a frame"
                             : "the acquisition was stopped while waiting for a frame");
  }
  if (!frame) return nullptr;
  return std::make_shared<FrameState>(std::move(frame), state);
}

// The iterator of Camera.frames(): releases each frame when the next is asked for, and stops
// an acquisition it started when it ends.
struct FrameStream {
  CameraPtr camera;
  std::optional<std::uint64_t> remaining;
  std::uint64_t timeoutMs;
  bool ownsAcquisition = false;
  FramePtr previous;

  ~FrameStream() { End(); }

  void End() {
    if (previous) previous->Release();
    previous.reset();
    if (ownsAcquisition) Stop(camera);
    ownsAcquisition = false;
  }

  FramePtr Next() {
    if (previous) previous->Release();
    previous.reset();
    if (remaining && *remaining == 0) {
      End();
      throw py::stop_iteration();
    }
    FramePtr frame = Take(camera, timeoutMs);
    if (!frame) {
      End();
      RaiseTimeout("no frame came within " + std::to_string(timeoutMs) + " ms");
    }
    if (remaining) --*remaining;
    previous = frame;
    return frame;
  }
};

std::unique_ptr<FrameStream> Frames(const CameraPtr& state, std::optional<std::uint64_t> count,
                                    std::optional<double> timeout, std::uint32_t buffers) {
  auto stream = std::make_unique<FrameStream>();
  stream->camera = state;
  stream->remaining = count;
  stream->timeoutMs = TimeoutMs(timeout);
  if (!state->Require().Acquisition()) {
    Start(state, buffers);
    stream->ownsAcquisition = true;
  }
  return stream;
}

std::shared_ptr<kda::CFeatureMap> RequireMap(std::shared_ptr<kda::CFeatureMap> map,
                                             const char* module) {
  if (!map) RaiseError(std::string("the ") + module + " has no features");
  return map;
}

std::string Describe(const kda::DeviceDescription& d) {
  return "<kdga.Device " + d.id + " (" + d.vendor + " " + d.model + ", serial " + d.serialNumber +
         ")>";
}

}  // namespace

void RegisterCamera(py::module_& module) {
  py::class_<kda::DeviceDescription>(module, "Device", "One device as its producer lists it.")
      .def_readonly("id", &kda::DeviceDescription::id)
      .def_readonly("vendor", &kda::DeviceDescription::vendor)
      .def_readonly("model", &kda::DeviceDescription::model)
      .def_readonly("serial_number", &kda::DeviceDescription::serialNumber)
      .def_readonly("user_name", &kda::DeviceDescription::userDefinedName)
      .def_readonly("producer", &kda::DeviceDescription::producer)
      .def_readonly("interface", &kda::DeviceDescription::interfaceId)
      .def("__repr__", &Describe);

  py::class_<FrameStream>(module, "FrameStream", "The frames of Camera.frames().")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &FrameStream::Next)
      .def("close", &FrameStream::End);

  py::class_<CameraState, CameraPtr>(module, "Camera",
                                     "An open camera: its module chain, features and frames.")
      .def_property_readonly("device",
                             [](const CameraPtr& s) { return s->Require().Description(); })
      .def_property_readonly(
          "features",
          [](const CameraPtr& s) { return RequireMap(s->Require().RemoteFeatureMap(), "camera"); },
          "the camera's own features")
      .def_property_readonly(
          "system_features",
          [](const CameraPtr& s) { return RequireMap(s->Require().SystemFeatureMap(), "system"); })
      .def_property_readonly("interface_features",
                             [](const CameraPtr& s) {
                               return RequireMap(s->Require().InterfaceFeatureMap(), "interface");
                             })
      .def_property_readonly("device_features",
                             [](const CameraPtr& s) {
                               return RequireMap(s->Require().DeviceFeatureMap(), "device module");
                             })
      .def_property_readonly("stream_features",
                             [](const CameraPtr& s) {
                               return RequireMap(s->Require().StreamFeatureMap(), "data stream");
                             })
      .def_property_readonly("closed", [](const CameraPtr& s) { return s->closed; })
      .def_property_readonly("acquiring",
                             [](const CameraPtr& s) {
                               return !s->closed && s->camera && s->camera->Acquisition() &&
                                      !s->stopPending;
                             })
      .def("start", &Start, py::arg("buffers") = 4,
           "announces and queues the buffers and starts the camera")
      .def("stop", &Stop, "stops; frames still held keep their buffers until released")
      .def(
          "take",
          [](const CameraPtr& s, std::optional<double> timeout) {
            return Take(s, TimeoutMs(timeout));
          },
          py::arg("timeout") = 1.0, "the next frame, or None when none came within timeout seconds")
      .def("frames", &Frames, py::arg("count") = py::none(), py::arg("timeout") = 1.0,
           py::arg("buffers") = 4,
           "iterates over count frames (without end for None), starting the acquisition when "
           "none runs; kdga.Timeout when one does not come in time")
      .def("close", &Close, "closes the camera (once the frames still held are released)")
      .def("__enter__", [](const CameraPtr& s) { return s; })
      .def("__exit__", [](const CameraPtr& s, py::args) { Close(s); });

  module.def("open_camera", &OpenCamera, py::arg("device") = py::none(),
             py::arg("producer") = py::none(), py::arg("enumeration_timeout") = 0.5,
             py::arg("buffer_memory_limit") = kda::kDefaultBufferMemoryLimit,
             "opens a camera by ID, serial number or user name (the first device not open "
             "already without one) of the producer given, else of those on "
             "GENICAM_GENTL64_PATH, else of the simulated one; its acquisitions refuse buffers "
             "taking more than buffer_memory_limit bytes in all");
  module.def(
      "devices",
      [](const std::optional<std::string>& producer, double timeout) {
        OperationScope scope;
        auto devices = kda::CCamera::ListDevices(producer, TimeoutMs(timeout));
        if (devices.empty() && scope.Failed()) scope.Raise("cannot list the devices");
        return devices;
      },
      py::arg("producer") = py::none(), py::arg("enumeration_timeout") = 0.5,
      "every device of every producer found");
  module.def(
      "producers",
      [](const std::optional<std::string>& producer) {
        return kda::CProducerDiscovery::Producers(producer);
      },
      py::arg("producer") = py::none(), "the producers open_camera and devices look at");
}

}  // namespace kdga_python

// kdga.Frame: one filled buffer, its numbers and its pixels.
#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/PixelFormat.h>

#include "Bindings.h"
#include "FrameArray.h"
#include "FrameParts.h"
#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;

namespace kdga_python {
namespace {

using FramePtr = std::shared_ptr<FrameState>;

kda::CBuffer& Buffer(const FramePtr& state) {
  RequireUnreleased(*state);
  return state->frame.Buffer();
}

py::object PixelFormatName(const FramePtr& state) {
  Buffer(state);
  const auto* info = kda::CPixelFormat::FindByValue(FramePixelFormat(*state));
  return info ? py::object(py::str(info->name)) : py::object(py::none());
}

}  // namespace

void RegisterFrames(py::module_& module) {
  RegisterParts(module);
  py::class_<FrameState, FramePtr>(
      module, "Frame",
      "One frame. Leaving `with frame:` or release() gives its buffer back to the producer "
      "once no array views it; until then `array` views the buffer without a copy.")
      .def_property_readonly("id", [](const FramePtr& s) { return Buffer(s).GetFrameID(); })
      .def_property_readonly("timestamp",
                             [](const FramePtr& s) { return Buffer(s).GetTimeStamp(); })
      .def_property_readonly("width", [](const FramePtr& s) { return Buffer(s).GetWidth(); })
      .def_property_readonly("height", [](const FramePtr& s) { return Buffer(s).GetHeight(); })
      .def_property_readonly("size", [](const FramePtr& s) { return Buffer(s).GetSizeFilled(); })
      .def_property_readonly("incomplete",
                             [](const FramePtr& s) { return Buffer(s).IsIncomplete(); })
      .def_property_readonly("pixel_format", &PixelFormatName)
      .def_property_readonly("array", &FrameArray,
                             "the image: a view for unpacked formats, converted otherwise")
      .def_property_readonly("parts", &FrameParts,
                             "the parts of a multi-part frame (kdga.Part); empty otherwise")
      .def_property_readonly("chunks", &FrameChunks,
                             "the chunk values of this frame by feature name; empty without chunk "
                             "mode")
      .def_property_readonly("bytes", &FrameBytes, "the filled bytes as a uint8 view")
      .def("convert", &ConvertFrame, py::arg("target"),
           "a converted copy: target is 'Mono8', 'Mono16' or 'RGB8'")
      .def_property_readonly("released", &FrameState::Released)
      .def("release", &FrameState::Release)
      .def("__enter__", [](const FramePtr& s) { return s; })
      .def("__exit__", [](const FramePtr& s, py::args) { s->Release(); });
}

}  // namespace kdga_python

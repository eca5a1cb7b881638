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

// Checks for a release before handing out the buffer, so a getter that goes through here raises
// kdga.Error instead of reading memory the producer may be filling again. The reference is good
// for the current call only: hold on to the FramePtr, not to the buffer.
kda::CBuffer& Buffer(const FramePtr& state) {
  RequireUnreleased(*state);
  return state->frame.Buffer();
}

py::object PixelFormatName(const FramePtr& state) {
  // Called for its release check alone; FramePixelFormat does not test for a released frame
  // itself.
  Buffer(state);
  const auto* info = kda::CPixelFormat::FindByValue(FramePixelFormat(*state));
  // A number the format table does not know becomes None, not an error.
  return info ? py::object(py::str(info->name)) : py::object(py::none());
}

std::string Repr(const FramePtr& state) {
  if (state->Released()) return "<kdga.Frame, released>";
  kda::CBuffer& buffer = state->frame.Buffer();
  const auto* info = kda::CPixelFormat::FindByValue(FramePixelFormat(*state));
  std::string text = "<kdga.Frame " + std::to_string(buffer.GetFrameID()) + ": " +
                     std::to_string(buffer.GetWidth()) + " x " +
                     std::to_string(buffer.GetHeight()) + " " + (info ? info->name : "?");
  // Zero parts means the frame is not multi-part, and the text then leaves the count out.
  if (const std::uint32_t parts = buffer.GetNumParts()) {
    text += ", " + std::to_string(parts) + " parts";
  }
  if (buffer.IsIncomplete()) text += ", incomplete";
  return text + ">";
}

// A read-only number of the frame's buffer.
template <typename Getter>
auto Number(Getter getter) {
  // The member pointer is captured by value because Number has returned long before Python reads
  // the property. Each read runs the getter anew through Buffer, so a number raises after the
  // release instead of giving a remembered value.
  return [getter](const FramePtr& s) { return (Buffer(s).*getter)(); };
}

}  // namespace

// The shared_ptr holder lets Python objects, parts and array pins own the same FrameState. Reading
// `array` twice makes two arrays, each pinned by PinFrame when it is a view. __exit__ returns
// None, so an exception raised inside the `with` block still reaches the caller after the release.
void RegisterFrames(py::module_& module) {
  // Part must be known to pybind11 before a read of `parts` casts a PartState to Python.
  RegisterParts(module);
  py::class_<FrameState, FramePtr>(
      module, "Frame",
      "One frame. Leaving `with frame:`, release(), or the frames() loop moving on gives its "
      "buffer back to the producer once no array views it; until then `array` views the "
      "buffer without a copy. A released frame raises kdga.Error on any use.")
      .def_property_readonly("id", Number(&kda::CBuffer::GetFrameID),
                             "the frame ID the producer gave (the block ID of GigE Vision)")
      .def_property_readonly("timestamp", Number(&kda::CBuffer::GetTimeStamp),
                             "the producer's time stamp of the frame, in the device's clock "
                             "ticks: nanoseconds for the simulated camera and most GigE Vision "
                             "cameras (the device's timestamp tick frequency says)")
      .def_property_readonly("width", Number(&kda::CBuffer::GetWidth), "the width in pixels")
      .def_property_readonly("height", Number(&kda::CBuffer::GetHeight),
                             "the height in pixels (lines)")
      .def_property_readonly("size", Number(&kda::CBuffer::GetSizeFilled),
                             "the bytes the producer filled")
      .def_property_readonly("incomplete", Number(&kda::CBuffer::IsIncomplete),
                             "whether the producer marked the frame incomplete (data missing)")
      .def_property_readonly("pixel_format", &PixelFormatName,
                             "the pixel format's name ('Mono8', ...); None when unknown")
      .def_property_readonly("array", &FrameArray,
                             "the image as a read-only numpy array of the pixel values as "
                             "measured: a view of the buffer for unpacked formats, a converted "
                             "copy otherwise (packed grey to uint16, Bayer and YUV to RGB8). "
                             "array.copy() gives a writeable copy that holds no buffer")
      .def_property_readonly("parts", &FrameParts,
                             "the parts of a multi-part frame (kdga.Part); empty otherwise")
      .def_property_readonly("chunks", &FrameChunks,
                             "the chunk values of this frame by feature name; empty without chunk "
                             "mode")
      .def_property_readonly("bytes", &FrameBytes, "the filled bytes as a read-only uint8 view")
      .def("convert", &ConvertFrame, py::arg("target"),
           "a converted, writeable copy for display: target is 'Mono8', 'Mono16' (aligned to "
           "the top bit) or 'RGB8'")
      .def_property_readonly("released", &FrameState::Released,
                             "whether release() was called (or the loop moved on)")
      .def("release", &FrameState::Release,
           "gives the buffer back to the producer (once no array views it)")
      .def("__enter__", [](const FramePtr& s) { return s; })
      .def("__exit__", [](const FramePtr& s, py::args) { s->Release(); })
      .def("__repr__", &Repr);
}

}  // namespace kdga_python

#include "FrameArray.h"

#include <cstring>
#include <map>
#include <vector>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>
#include <KdGenericDeviceAccess/ImageConverter.h>
#include <KdGenericDeviceAccess/PixelFormat.h>

#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;

namespace kdga_python {
namespace {

// How an unpacked format lies in numpy terms.
struct ViewLayout {
  int bytesPerSample;  // 1: uint8, 2: uint16
  int channels;        // 1: (height, width), else (height, width, channels)
};

const std::map<std::string, ViewLayout> kViewLayouts{
    {"Mono8", {1, 1}},  {"Mono10", {2, 1}},     {"Mono12", {2, 1}},      {"Mono14", {2, 1}},
    {"Mono16", {2, 1}}, {"Coord3D_C8", {1, 1}}, {"Coord3D_C16", {2, 1}}, {"Confidence8", {1, 1}},
    {"RGB8", {1, 3}},   {"BGR8", {1, 3}},       {"RGBa8", {1, 4}},       {"BGRa8", {1, 4}}};

const std::map<std::string, kda::CImageTarget> kTargets{{"Mono8", kda::CImageTarget::MONO8},
                                                        {"Mono16", kda::CImageTarget::MONO16},
                                                        {"RGB8", kda::CImageTarget::RGB8}};

// Keeps the frame's buffer out of the queue for as long as the array lives.
py::capsule PinFrame(const std::shared_ptr<FrameState>& state) {
  ++state->arrays;
  auto* pin = new std::shared_ptr<FrameState>(state);
  return py::capsule(pin, [](void* pointer) {
    auto* held = static_cast<std::shared_ptr<FrameState>*>(pointer);
    if (--(*held)->arrays == 0 && (*held)->releaseRequested) (*held)->Release();
    delete held;
  });
}

std::string FormatText(std::uint64_t format) {
  if (const auto* info = kda::CPixelFormat::FindByValue(format)) return info->name;
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(format));
  return text;
}

kda::CImageSource Source(FrameState& state) {
  kda::CBuffer& buffer = state.frame.Buffer();
  kda::CImageSource source;
  source.data = buffer.GetMemoryPointer();
  source.size = buffer.GetSizeFilled() ? buffer.GetSizeFilled() : buffer.GetSize();
  source.width = buffer.GetWidth();
  source.height = buffer.GetHeight();
  source.pixelFormat = FramePixelFormat(state);
  return source;
}

// A part's plane; its format counts only when given in the pixel format naming convention.
kda::CImageSource PartSource(FrameState& state, std::uint32_t index) {
  kda::CBuffer& buffer = state.frame.Buffer();
  kda::CImageSource source;
  source.data = buffer.GetPartDataPointer(index);
  source.size = buffer.GetPartSize(index);
  source.width = buffer.GetPartWidth(index);
  source.height = buffer.GetPartHeight(index);
  source.pixelFormat =
      buffer.GetPartPixelFormatNamespace(index) == kda::PixelFormatNamespace::kPfnc32Bit
          ? buffer.GetPartPixelFormat(index)
          : 0;
  return source;
}

// Arrays of a frame are read-only: views share the producer's memory, and converted images
// behave the same whatever the format. copy() gives a writeable array.
py::array ReadOnly(py::array array) {
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// The converter aligns Mono16 to the top bit for display; an array holds the values as
// measured, as an unpacked view of the same image does.
void AlignToLowBits(py::array& image, const kda::CImageSource& source) {
  const auto* info = kda::CPixelFormat::FindByValue(source.pixelFormat);
  if (!info || info->bitsPerPixel >= 16) return;
  const unsigned shift = 16 - info->bitsPerPixel;
  auto* samples = static_cast<std::uint16_t*>(image.mutable_data());
  const auto count = static_cast<std::size_t>(image.size());
  py::gil_scoped_release unlocked;
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = static_cast<std::uint16_t>(samples[i] >> shift);
}

py::array Convert(const std::shared_ptr<FrameState>& state, const kda::CImageSource& source,
                  kda::CImageTarget target) {
  // Held while the GIL is released, so that no other thread can queue the buffer meanwhile.
  const py::capsule pin = PinFrame(state);
  const std::uint64_t size = kda::CImageConverter::GetConvertedSize(source, target);
  if (!kda::CImageConverter::CanConvert(source.pixelFormat, target) || size == 0) {
    RaiseError("cannot convert " + FormatText(source.pixelFormat) + " frames to that format");
  }
  std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(source.height),
                                 static_cast<py::ssize_t>(source.width)};
  if (target == kda::CImageTarget::RGB8) shape.push_back(3);
  py::array image = target == kda::CImageTarget::MONO16
                        ? py::array(py::dtype::of<std::uint16_t>(), shape)
                        : py::array(py::dtype::of<std::uint8_t>(), shape);
  void* destination = image.mutable_data();
  OperationScope scope;
  bool converted = false;
  {
    py::gil_scoped_release unlocked;
    converted = kda::CImageConverter::Convert(source, target, destination, size);
  }
  if (!converted) scope.Raise("cannot convert the frame");
  return image;
}

// A view (height, width[, channels]) of the image at source.data when its format has a numpy
// layout, else a converted copy. A view may span viewBytes from source.data; its rows carry
// rowPadding bytes beyond the pixels.
py::array ImageArray(const std::shared_ptr<FrameState>& state, const kda::CImageSource& source,
                     std::uint64_t viewBytes, std::uint64_t rowPadding) {
  const auto* info = kda::CPixelFormat::FindByValue(source.pixelFormat);
  const auto layout = info ? kViewLayouts.find(info->name) : kViewLayouts.end();
  if (layout == kViewLayouts.end()) {
    // The converter reads unpadded rows only.
    if (rowPadding != 0)
      RaiseError("cannot convert " + FormatText(source.pixelFormat) + " images with padded rows");
    // Packed grey goes to Mono16, colour (Bayer, YUV) to RGB8.
    const bool grey =
        kda::CImageConverter::CanConvert(source.pixelFormat, kda::CImageTarget::MONO16);
    py::array image =
        Convert(state, source, grey ? kda::CImageTarget::MONO16 : kda::CImageTarget::RGB8);
    if (grey) AlignToLowBits(image, source);
    return ReadOnly(std::move(image));
  }
  const auto width = static_cast<py::ssize_t>(source.width);
  const auto height = static_cast<py::ssize_t>(source.height);
  const ViewLayout view = layout->second;
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(view.bytesPerSample * view.channels);
  const std::uint64_t rowBytes = source.width * pixelBytes + rowPadding;
  const std::uint64_t needed =
      height == 0 ? 0 : rowBytes * (source.height - 1) + source.width * pixelBytes;
  if (needed > viewBytes || !source.data) {
    RaiseError("the buffer holds " + std::to_string(viewBytes) + " bytes, less than a " +
               std::to_string(width) + " x " + std::to_string(height) + " " + info->name +
               " image");
  }
  std::vector<py::ssize_t> shape{height, width};
  std::vector<py::ssize_t> strides{static_cast<py::ssize_t>(rowBytes),
                                   static_cast<py::ssize_t>(pixelBytes)};
  if (view.channels > 1) {
    shape.push_back(view.channels);
    strides.push_back(view.bytesPerSample);
  }
  const py::dtype dtype =
      view.bytesPerSample == 1 ? py::dtype::of<std::uint8_t>() : py::dtype::of<std::uint16_t>();
  return ReadOnly(py::array(dtype, shape, strides, source.data, PinFrame(state)));
}

}  // namespace

void RequireUnreleased(const FrameState& state) {
  if (state.Released()) RaiseError("the frame is released: its buffer belongs to the producer");
}

std::uint64_t FramePixelFormat(FrameState& state) {
  auto bytes = state.frame->GetCustomInfoData(kda::BufferInfo::kPixelFormat, sizeof(std::uint64_t));
  if (bytes && !bytes->empty() && bytes->size() <= sizeof(std::uint64_t)) {
    std::uint64_t format = 0;
    std::memcpy(&format, bytes->data(), bytes->size());
    return format;
  }
  auto feature = state.camera->Require().RemoteFeatureMap()->Find("PixelFormat");
  if (!feature) return 0;
  const auto name = feature->GetEnumerationValue();
  const auto* info = name ? kda::CPixelFormat::FindByName(*name) : nullptr;
  return info ? info->value : 0;
}

py::array FrameArray(const std::shared_ptr<FrameState>& state) {
  RequireUnreleased(*state);
  // A view may reach to the end of the buffer, beyond what was filled.
  return ImageArray(state, Source(*state), state->frame->GetSize(), 0);
}

py::array PartArray(const std::shared_ptr<FrameState>& state, std::uint32_t index) {
  RequireUnreleased(*state);
  if (index >= state->frame->GetNumParts()) throw py::index_error("the frame has no such part");
  const kda::CImageSource source = PartSource(*state, index);
  return ImageArray(state, source, source.size, state->frame->GetPartXPadding(index));
}

py::array FrameBytes(const std::shared_ptr<FrameState>& state) {
  RequireUnreleased(*state);
  kda::CBuffer& buffer = state->frame.Buffer();
  const std::uint64_t filled = buffer.GetSizeFilled() ? buffer.GetSizeFilled() : buffer.GetSize();
  return ReadOnly(py::array(py::dtype::of<std::uint8_t>(), {static_cast<py::ssize_t>(filled)}, {1},
                            buffer.GetMemoryPointer(), PinFrame(state)));
}

py::array ConvertFrame(const std::shared_ptr<FrameState>& state, const std::string& target) {
  RequireUnreleased(*state);
  const auto it = kTargets.find(target);
  if (it == kTargets.end()) throw py::value_error("target must be Mono8, Mono16 or RGB8");
  return Convert(state, Source(*state), it->second);
}

}  // namespace kdga_python

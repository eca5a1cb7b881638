#include "FrameParts.h"

#include <string>
#include <utility>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>
#include <KdGenericDeviceAccess/PixelFormat.h>

#include "FeatureValue.h"
#include "FrameArray.h"
#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga_python {
namespace {

// One part of a frame; it reads the buffer on access, so it too fails once the frame is
// released.
struct PartState {
  std::shared_ptr<FrameState> frame;
  std::uint32_t index;
};

kda::CBuffer& Buffer(const PartState& part) {
  RequireUnreleased(*part.frame);
  return part.frame->frame.Buffer();
}

using PartGetter = std::uint64_t (kda::CBuffer::*)(std::uint32_t);

const std::pair<const char*, PartGetter> kPartNumbers[] = {
    {"size", &kda::CBuffer::GetPartSize},
    {"data_type", &kda::CBuffer::GetPartDataType},
    {"pixel_format_code", &kda::CBuffer::GetPartPixelFormat},
    {"pixel_format_namespace", &kda::CBuffer::GetPartPixelFormatNamespace},
    {"width", &kda::CBuffer::GetPartWidth},
    {"height", &kda::CBuffer::GetPartHeight},
    {"x_offset", &kda::CBuffer::GetPartXOffset},
    {"y_offset", &kda::CBuffer::GetPartYOffset},
    {"x_padding", &kda::CBuffer::GetPartXPadding},
    {"source_id", &kda::CBuffer::GetPartSourceID},
    {"region_id", &kda::CBuffer::GetPartRegionID},
    {"data_purpose_id", &kda::CBuffer::GetPartDataPurposeID},
    {"delivered_image_height", &kda::CBuffer::GetPartDeliveredImageHeight},
};

py::object PartPixelFormat(const PartState& part) {
  kda::CBuffer& buffer = Buffer(part);
  if (buffer.GetPartPixelFormatNamespace(part.index) != kda::PixelFormatNamespace::kPfnc32Bit)
    return py::none();
  const auto* info = kda::CPixelFormat::FindByValue(buffer.GetPartPixelFormat(part.index));
  return info ? py::object(py::str(info->name)) : py::object(py::none());
}

// Chunk values are the features named Chunk... that only read: ChunkModeActive, ChunkSelector
// and ChunkEnable are settings. The same rule as the command-line tool's.
bool IsChunkValue(kda::CFeature& feature) {
  static const Kind kValueKinds[] = {Kind::BOOLEAN, Kind::INTEGER, Kind::FLOAT, Kind::STRING,
                                     Kind::ENUMERATION};
  const std::string name = feature.GetName().value_or("");
  if (name.rfind("Chunk", 0) != 0 || feature.IsWriteable() || !feature.IsReadable()) return false;
  for (Kind kind : kValueKinds)
    if (feature.FeatureType() == kind) return true;
  return false;
}

bool ChunkModeOn(kda::CFeatureMap& remote) {
  auto mode = remote.Find("ChunkModeActive");
  return mode && mode->FeatureType() == Kind::BOOLEAN && mode->IsReadable() &&
         mode->GetBooleanValue();
}

// Detaches the buffer however the reads end.
struct ChunkAttachment {
  kda::CFeatureMap& remote;
  ~ChunkAttachment() { remote.DetachChunkData(); }
};

}  // namespace

void RegisterParts(py::module_& module) {
  auto part = py::class_<PartState>(
      module, "Part",
      "One part of a multi-part frame; `array` views its plane under the frame's lifetime rule.");
  for (const auto& [name, getter] : kPartNumbers) {
    const PartGetter get = getter;
    part.def_property_readonly(name,
                               [get](const PartState& p) { return (Buffer(p).*get)(p.index); });
  }
  part.def_property_readonly("index", [](const PartState& p) { return p.index; })
      .def_property_readonly("pixel_format", &PartPixelFormat,
                             "the format's name, or None when it has none in the naming convention")
      .def_property_readonly(
          "array", [](const PartState& p) { return PartArray(p.frame, p.index); },
          "the plane: a view for unpacked formats, converted otherwise");
}

py::list FrameParts(const std::shared_ptr<FrameState>& state) {
  RequireUnreleased(*state);
  py::list parts;
  const std::uint32_t count = state->frame->GetNumParts();
  for (std::uint32_t index = 0; index < count; ++index) parts.append(PartState{state, index});
  return parts;
}

py::dict FrameChunks(const std::shared_ptr<FrameState>& state) {
  RequireUnreleased(*state);
  py::dict chunks;
  auto remote = state->camera->Require().RemoteFeatureMap();
  if (!remote || !ChunkModeOn(*remote)) return chunks;
  // The map keeps no share of the buffer: a non-owning pointer is enough for the reads.
  const std::shared_ptr<kda::CBuffer> view(std::shared_ptr<kda::CBuffer>(), &state->frame.Buffer());
  if (!remote->AttachChunkData(view)) return chunks;
  const ChunkAttachment attached{*remote};
  for (const auto& feature : remote->Features()) {
    if (IsChunkValue(*feature)) chunks[py::str(*feature->GetName())] = FeatureValue(feature);
  }
  return chunks;
}

}  // namespace kdga_python

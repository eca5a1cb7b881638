/*
 * Gives Python the planes of a multi-part frame and the chunk values that came with a frame. A
 * part is only a share of the frame and an index; apart from that index, its properties go back to
 * the buffer on each read, after a release check. Chunk values take another path: the buffer is
 * attached to the camera's remote feature map, matching features are read into a dict, and the
 * buffer is detached again. That map belongs to the camera, so its chunk features speak for this
 * frame only between attach and detach.
 */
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
  // Keeps the FrameState alive after the Python frame object is gone, but is not counted in its
  // arrays, so a Part alone does not delay a requested release.
  std::shared_ptr<FrameState> frame;
  std::uint32_t index;
};

kda::CBuffer& Buffer(const PartState& part) {
  RequireUnreleased(*part.frame);
  return part.frame->frame.Buffer();
}

using PartGetter = std::uint64_t (kda::CBuffer::*)(std::uint32_t);

struct PartNumber {
  const char* name;
  // Only members with exactly this signature fit the table, as member pointers do not convert
  // between return types.
  PartGetter getter;
  const char* doc;
};

const PartNumber kPartNumbers[] = {
    {"size", &kda::CBuffer::GetPartSize, "the part's bytes"},
    {"data_type", &kda::CBuffer::GetPartDataType,
     "the GenTL part data type (1: 2D image, 5: 3D image, 9: confidence map, ...)"},
    {"pixel_format_code", &kda::CBuffer::GetPartPixelFormat,
     "the pixel format's number, in pixel_format_namespace"},
    {"pixel_format_namespace", &kda::CBuffer::GetPartPixelFormatNamespace,
     "the namespace of pixel_format_code (4: the standard 32-bit naming convention)"},
    {"width", &kda::CBuffer::GetPartWidth, "the width in pixels"},
    {"height", &kda::CBuffer::GetPartHeight, "the height in pixels (lines)"},
    {"x_offset", &kda::CBuffer::GetPartXOffset, "the horizontal offset in pixels"},
    {"y_offset", &kda::CBuffer::GetPartYOffset, "the vertical offset in lines"},
    {"x_padding", &kda::CBuffer::GetPartXPadding, "the bytes after each line"},
    {"source_id", &kda::CBuffer::GetPartSourceID, "the ID of the source (sensor) it came from"},
    {"region_id", &kda::CBuffer::GetPartRegionID, "the ID of the region it shows"},
    {"data_purpose_id", &kda::CBuffer::GetPartDataPurposeID,
     "what the data is for (the camera's ComponentSelector order on the simulated camera)"},
    {"delivered_image_height", &kda::CBuffer::GetPartDeliveredImageHeight,
     "the lines actually delivered"},
};

py::object PartPixelFormat(const PartState& part) {
  kda::CBuffer& buffer = Buffer(part);
  // The same number can mean something else in another namespace, so it is looked up only under
  // the 32-bit convention.
  if (buffer.GetPartPixelFormatNamespace(part.index) != kda::PixelFormatNamespace::kPfnc32Bit)
    return py::none();
  const auto* info = kda::CPixelFormat::FindByValue(buffer.GetPartPixelFormat(part.index));
  return info ? py::object(py::str(info->name)) : py::object(py::none());
}

// Chunk values are the features named Chunk... that only read: ChunkModeActive, ChunkSelector
// and ChunkEnable are settings. The same rule as the command-line tool's.
bool IsChunkValue(kda::CFeature& feature) {
  // Other kinds are left out because FeatureValue raises TypeError for a kind without a value, and
  // the whole dict would be lost.
  static const Kind kValueKinds[] = {Kind::BOOLEAN, Kind::INTEGER, Kind::FLOAT, Kind::STRING,
                                     Kind::ENUMERATION};
  // A feature without a name fails the prefix test below, which is why FrameChunks can dereference
  // GetName() once this function has said yes.
  const std::string name = feature.GetName().value_or("");
  // rfind from position 0 can match at the start only: "ChunkGain" gives 0, "GainChunk" gives
  // npos.
  if (name.rfind("Chunk", 0) != 0 || feature.IsWriteable() || !feature.IsReadable()) return false;
  for (Kind kind : kValueKinds)
    if (feature.FeatureType() == kind) return true;
  return false;
}

bool ChunkModeOn(kda::CFeatureMap& remote) {
  auto mode = remote.Find("ChunkModeActive");
  // A missing feature, one of another kind or an unreadable one counts as chunk mode off; the
  // value is read only after these tests.
  return mode && mode->FeatureType() == Kind::BOOLEAN && mode->IsReadable() &&
         mode->GetBooleanValue();
}

// Detaches the buffer however the reads end.
struct ChunkAttachment {
  // A plain reference, so the map must outlive this object. FrameChunks declares `remote` and
  // `view` earlier, and both are therefore destroyed after the detach.
  kda::CFeatureMap& remote;
  ~ChunkAttachment() { remote.DetachChunkData(); }
};

}  // namespace

void RegisterParts(py::module_& module) {
  auto part = py::class_<PartState>(
      module, "Part",
      "One part of a multi-part frame; `array` views its plane under the frame's lifetime rule.");
  for (const PartNumber& number : kPartNumbers) {
    // Copied so that the property's lambda holds the member pointer itself, not a reference to the
    // loop variable.
    const PartGetter get = number.getter;
    part.def_property_readonly(
        number.name, [get](const PartState& p) { return (Buffer(p).*get)(p.index); }, number.doc);
  }
  // The index needs no buffer, so it stays readable after the release.
  part.def_property_readonly(
          "index", [](const PartState& p) { return p.index; }, "the part's place in the frame")
      .def_property_readonly("pixel_format", &PartPixelFormat,
                             "the format's name, or None when it has none in the naming convention")
      .def_property_readonly(
          "array", [](const PartState& p) { return PartArray(p.frame, p.index); },
          "the plane as a read-only numpy array, by the rule of Frame.array")
      .def("__repr__", [](const PartState& p) {
        // Answers before the buffer is touched, so a part of a released frame still prints.
        if (p.frame->Released()) return std::string("<kdga.Part, frame released>");
        kda::CBuffer& buffer = p.frame->frame.Buffer();
        const py::object format = PartPixelFormat(p);
        return "<kdga.Part " + std::to_string(p.index) + " of frame " +
               std::to_string(buffer.GetFrameID()) + ": " +
               std::to_string(buffer.GetPartWidth(p.index)) + " x " +
               std::to_string(buffer.GetPartHeight(p.index)) + " " +
               (format.is_none() ? std::string("?") : format.cast<std::string>()) + ">";
      });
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
  // Returning before the guard exists means a failed attach is not followed by a detach.
  if (!remote->AttachChunkData(view)) return chunks;
  const ChunkAttachment attached{*remote};
  for (const auto& feature : remote->Features()) {
    // When FeatureValue throws, the values read so far are dropped with the dict, and `attached`
    // still detaches the buffer.
    if (IsChunkValue(*feature)) chunks[py::str(*feature->GetName())] = FeatureValue(feature);
  }
  return chunks;
}

}  // namespace kdga_python

// kdga grab: acquire frames, show progress and a summary, and write them as PNG.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iostream>
#include <optional>
#include <vector>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>

#include "Acquisition.h"
#include "Commands.h"
#include "FeatureValues.h"
#include "FrameOutput.h"
#include "Json.h"
#include "PartFiles.h"
#include "PixelFormat.h"
#include "PngWriter.h"
#include "Report.h"
#include "Text.h"
#include "ToolError.h"
#include "ValueParsing.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted = true;
}

// Ctrl-C ends the loop cleanly instead of killing the tool with the camera still streaming.
class InterruptScope {
 public:
  InterruptScope() {
    interrupted = false;
    previous_ = std::signal(SIGINT, OnInterrupt);
  }
  ~InterruptScope() { std::signal(SIGINT, previous_); }

 private:
  void (*previous_)(int);
};

std::uint64_t RemoteInteger(const ModuleFeatures& remote, const char* name) {
  auto feature = remote.FindOrNull(name);
  if (!feature || feature->FeatureType() != Kind::INTEGER || !feature->IsReadable()) return 0;
  auto value = feature->GetIntegerValue();
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// What the picture at the end is made of: views into the held buffer, or into a copy of it.
struct HeldFrame {
  const std::uint8_t* data = nullptr;  // a single-part frame's bytes
  std::size_t size = 0;
  std::uint64_t pixelFormat = 0;  // as the buffer reports it, for a single-part point cloud
  std::vector<FramePart> parts;
};

// A held frame copied out of its buffer, which goes back to the producer at once.
struct HeldCopy {
  std::vector<std::vector<std::uint8_t>> bytes;
  HeldFrame frame;
};

// A part's format and size, as the summary shows them.
struct PartSummary {
  std::uint64_t pixelFormat = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Geometry and format of the frames, and the pictures made of them.
class FrameCapture {
 public:
  FrameCapture(const ModuleFeatures& remote, std::optional<FrameOutput> output, bool json)
      : remote_(remote), output_(std::move(output)), json_(json) {
    auto feature = remote.FindOrNull("PixelFormat");
    if (feature && feature->FeatureType() == Kind::ENUMERATION && feature->IsReadable()) {
      if (auto name = feature->GetEnumerationValue()) formatName_ = *name;
    }
    format_ = FindPixelFormat(formatName_);
    // A camera with components may send multi-part frames whatever PixelFormat says: its frames
    // are judged as they come.
    if (output_ && !formatName_.empty() && !WritableAsPng(format_) && !output_->IsPly() &&
        !remote.FindOrNull("ComponentSelector")) {
      throw ToolError(UnsupportedFormatMessage(formatName_));
    }
  }

  // True when the buffer is to be held back as the frame written at the end; with `mayHold`
  // false such a frame is copied instead.
  bool OnFrame(kda::CBuffer& buffer, bool incomplete, bool mayHold) {
    width_ = static_cast<std::uint32_t>(buffer.GetWidth());
    height_ = static_cast<std::uint32_t>(buffer.GetHeight());
    if (width_ == 0) width_ = static_cast<std::uint32_t>(RemoteInteger(remote_, "Width"));
    if (height_ == 0) height_ = static_cast<std::uint32_t>(RemoteInteger(remote_, "Height"));
    if (formatName_.empty()) ReadFormatFromBuffer(buffer);
    const std::uint32_t parts = buffer.GetNumParts();
    SummarizeParts(buffer, parts);
    if (!output_) return false;
    if (parts == 0 && !WritableAsPng(format_) && !output_->IsPly()) {
      throw ToolError(UnsupportedFormatMessage(formatName_));
    }

    if (output_->EveryFrame()) {
      if (parts > 0) {
        WriteEveryPart(buffer, parts);
        return false;
      }
      WritePng(output_->FrameFile(buffer.GetFrameID()), View(buffer, width_, height_));
      ++written_;
      return false;
    }
    // Keep the newest frame, preferring complete ones, to write when the loop is done: its
    // buffer stays out of the producer's queue until a newer one is kept, so nothing is copied.
    if (incomplete && haveComplete_) return false;
    haveComplete_ = haveComplete_ || !incomplete;
    heldWidth_ = width_;
    heldHeight_ = height_;
    heldParts_ = parts;
    copy_.reset();
    if (mayHold) return true;
    Copy(ViewHeld(buffer));
    return false;
  }

  // Writes the held (or copied) frame of single-file output; `buffer` is the held one.
  void WriteHeld(kda::CBuffer* buffer) {
    if (!output_ || output_->EveryFrame() || (!buffer && !copy_)) return;
    const HeldFrame frame = copy_ ? copy_->frame : ViewHeld(*buffer);
    if (heldParts_ > 0 || output_->IsPly()) {
      WriteHeldPart(frame);
      return;
    }
    ImageView image{heldWidth_, heldHeight_, format_, frame.data, frame.size};
    image.size = std::min(image.size, ImageBytes(heldWidth_, heldHeight_, *format_));
    WritePng(output_->Path(), image);
    ++written_;
  }

  // The last frame's parts, when it had any.
  void WriteJson(JsonWriter& writer) const {
    if (parts_.empty()) return;
    writer.Key("parts").BeginArray();
    for (std::size_t k = 0; k < parts_.size(); ++k) {
      writer.BeginObject()
          .Member("index", std::uint64_t{k})
          .Member("pixelFormat", PixelFormatName(parts_[k].pixelFormat))
          .Member("width", std::uint64_t{parts_[k].width})
          .Member("height", std::uint64_t{parts_[k].height})
          .EndObject();
    }
    writer.EndArray();
  }

  std::vector<Field> Fields() const {
    std::vector<Field> fields;
    if (parts_.empty()) {
      fields = {
          {"width", "width", std::uint64_t{width_}},
          {"height", "height", std::uint64_t{height_}},
          {"pixelFormat", "pixel format",
           formatName_.empty() ? Field::Value() : Field::Value(formatName_)},
      };
    }
    // A multi-part frame has no one format: each part says its own.
    for (std::size_t k = 0; k < parts_.size() && !json_; ++k) {
      const PartSummary& part = parts_[k];
      fields.push_back({"", "part " + std::to_string(k),
                        PixelFormatName(part.pixelFormat) + ", " + std::to_string(part.width) +
                            " x " + std::to_string(part.height)});
    }
    if (output_) {
      fields.push_back({"output", "written to", output_->Path()});
      fields.push_back({"pngFiles", "PNG files", written_});
      if (plyWritten_ > 0) fields.push_back({"plyFiles", "PLY files", plyWritten_});
    }
    return fields;
  }

 private:
  ImageView View(kda::CBuffer& buffer, std::uint32_t width, std::uint32_t height) const {
    std::uint64_t available = buffer.GetSizeFilled();
    if (available == 0) available = buffer.GetSize();
    ImageView image{width, height, format_,
                    static_cast<const std::uint8_t*>(buffer.GetMemoryPointer()),
                    static_cast<std::size_t>(available)};
    if (!image.data) throw ToolError("the producer gave a buffer without memory");
    return image;
  }

  void Count(const char* extension) {
    ++(std::strcmp(extension, ".ply") == 0 ? plyWritten_ : written_);
  }

  // Every part the tool can write, each as its own file; the others are left out.
  void WriteEveryPart(kda::CBuffer& buffer, std::uint32_t count) {
    for (const FramePart& part : ReadParts(buffer, count)) {
      const char* extension = PartExtension(part);
      if (*extension == '\0') continue;
      WritePart(output_->PartFile(buffer.GetFrameID(), part.index, extension), part);
      Count(extension);
    }
  }

  HeldFrame ViewHeld(kda::CBuffer& buffer) const {
    HeldFrame frame;
    frame.parts = ReadParts(buffer, heldParts_);
    if (heldParts_ == 0) {
      const ImageView image = View(buffer, heldWidth_, heldHeight_);
      frame.data = image.data;
      frame.size = image.size;
      if (output_->IsPly()) frame.pixelFormat = BufferPixelFormat(buffer).value_or(0);
    }
    return frame;
  }

  void Copy(const HeldFrame& frame) {
    HeldCopy& copy = copy_.emplace();
    copy.frame = frame;
    const auto keep = [&copy](const std::uint8_t* data, std::size_t size) {
      return copy.bytes.emplace_back(data, data + size).data();
    };
    if (frame.data) copy.frame.data = keep(frame.data, frame.size);
    for (FramePart& part : copy.frame.parts) part.data = keep(part.data, part.size);
  }

  // Summary lines of a multi-part frame: each part's format and size.
  void SummarizeParts(kda::CBuffer& buffer, std::uint32_t count) {
    parts_.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
      parts_[k] = {buffer.GetPartPixelFormat(k), static_cast<std::uint32_t>(buffer.GetPartWidth(k)),
                   static_cast<std::uint32_t>(buffer.GetPartHeight(k))};
    }
  }

  // Single-file output of the held frame: its first part (or its image) of the file's kind.
  void WriteHeldPart(const HeldFrame& frame) {
    const char* wanted = output_->IsPly() ? ".ply" : ".png";
    std::vector<FramePart> parts = frame.parts;
    if (heldParts_ == 0) {  // a single-part point cloud
      parts.push_back({0, frame.pixelFormat, heldWidth_, heldHeight_, frame.data, frame.size});
    }
    for (const FramePart& part : parts) {
      if (std::strcmp(PartExtension(part), wanted) != 0) continue;
      WritePart(output_->Path(), part);
      Count(wanted);
      return;
    }
    throw ToolError(std::string("the last frame holds no ") +
                    (output_->IsPly() ? "point cloud" : "image") + " to write to '" +
                    output_->Path() + "'");
  }

  void ReadFormatFromBuffer(kda::CBuffer& buffer) {
    const std::optional<std::uint64_t> code = BufferPixelFormat(buffer);
    if (!code) {
      throw ToolError(
          "cannot tell the pixel format: the remote device has no PixelFormat and "
          "the buffer reports none");
    }
    formatName_ = PixelFormatName(*code);
    format_ = FindPixelFormat(*code);
  }

  const ModuleFeatures& remote_;
  std::optional<FrameOutput> output_;
  bool json_ = false;
  std::vector<PartSummary> parts_;  // of the last frame, when it had parts
  std::optional<HeldCopy> copy_;
  std::string formatName_;
  const PixelFormatInfo* format_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t heldWidth_ = 0;
  std::uint32_t heldHeight_ = 0;
  bool haveComplete_ = false;
  std::uint32_t heldParts_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t plyWritten_ = 0;
};

// --chunks: the chunk values of each frame, read by attaching its buffer to the remote map.
// Chunk values are the features named Chunk... that only read (ChunkModeActive, ChunkSelector
// and ChunkEnable are settings). Text output prints a line per frame at once; JSON keeps them
// for the summary.
class ChunkReport {
 public:
  ChunkReport(const ModuleFeatures& remote, bool json) : remote_(remote), json_(json) {
    if (!remote.map) throw ToolError("the remote device has no features, so no chunk data");
    auto mode = remote.FindOrNull("ChunkModeActive");
    if (!mode) throw ToolError("the remote device has no ChunkModeActive: it sends no chunk data");
    if (mode->IsWriteable() && !mode->SetBooleanValue(true))
      throw ToolError("could not turn ChunkModeActive on");
    for (const auto& feature : remote.map->Features()) {
      const std::string name = feature->GetName().value_or("");
      if (name.rfind("Chunk", 0) == 0 && !feature->IsWriteable()) chunkFeatures_.push_back(feature);
    }
  }

  void OnFrame(kda::CBuffer& buffer) {
    // The map keeps no share of the buffer: a non-owning pointer is enough for the call.
    const std::shared_ptr<kda::CBuffer> view(std::shared_ptr<kda::CBuffer>(), &buffer);
    std::vector<Field> fields{{"frameId", "frame", buffer.GetFrameID()}};
    if (remote_.map->AttachChunkData(view)) {
      for (const auto& feature : chunkFeatures_) {
        if (UnreadableReason(*feature)) continue;
        const std::string name = feature->GetName().value_or("");
        fields.push_back({name, name, json_ ? TypedValue(*feature) : ValueText(*feature)});
      }
      remote_.map->DetachChunkData();
    }
    if (json_) {
      frames_.push_back(std::move(fields));
      return;
    }
    std::cout << "frame " << FieldText(fields.front().value);
    if (fields.size() == 1) std::cout << "  no chunk data";
    for (std::size_t k = 1; k < fields.size(); ++k)
      std::cout << "  " << fields[k].label << " " << FieldText(fields[k].value);
    std::cout << "\n";
  }

  void WriteJson(JsonWriter& writer) const {
    writer.Key("chunks").BeginArray();
    for (const auto& fields : frames_) {
      writer.BeginObject();
      WriteFieldMembers(writer, fields);
      writer.EndObject();
    }
    writer.EndArray();
  }

 private:
  static Field::Value TypedValue(kda::CFeature& feature) {
    switch (feature.FeatureType()) {
      case Kind::INTEGER: {
        const std::int64_t value = feature.GetIntegerValue();
        if (value >= 0) return static_cast<std::uint64_t>(value);
        return static_cast<double>(value);
      }
      case Kind::FLOAT:
        return feature.GetFloatValue();
      case Kind::BOOLEAN:
        return feature.GetBooleanValue();
      default:
        return ValueText(feature);
    }
  }

  const ModuleFeatures& remote_;
  bool json_;
  kda::FeatureList chunkFeatures_;
  std::vector<std::vector<Field>> frames_;
};

void PrintSummary(const AcquisitionResult& result, const FrameCapture& capture,
                  const ChunkReport* chunks, bool json) {
  double rate = result.seconds > 0 ? static_cast<double>(result.counts.frames) / result.seconds : 0;
  std::vector<Field> fields{
      {"frames", "frames", result.counts.frames},
      {"incomplete", "incomplete", result.counts.incomplete},
      {"lost", "lost", result.counts.lost},
      {"seconds", "seconds", RoundToDecimals(result.seconds, 3)},
      {"fps", "frames per second", RoundToDecimals(rate, 1)},
      {"buffers", "buffers", std::uint64_t{result.buffers}},
      {"payloadSize", "payload size", result.payloadSize},
      {"interrupted", "interrupted", result.interrupted},
  };
  for (auto& field : capture.Fields()) fields.push_back(std::move(field));
  if (json) {
    JsonWriter writer(std::cout);
    writer.BeginObject();
    WriteFieldMembers(writer, fields);
    capture.WriteJson(writer);
    if (chunks) chunks->WriteJson(writer);
    writer.EndObject();
  } else {
    PrintSections(std::cout, {{"grab", "grab", fields}});
  }
}

}  // namespace

int RunGrab(const CommonOptions& common, const GrabOptions& options) {
  std::vector<Assignment> settings;
  for (const auto& text : options.settings) settings.push_back(ParseAssignment(text));
  std::optional<FrameOutput> output;
  if (options.out) {
    output.emplace(*options.out);
    output->Prepare(options.overwrite);
  }

  auto session = OpenSession(common);
  DeviceChoice choice = session->FindDevice(common.device);
  session->OpenDevice(choice.device, DeviceUse::Control);
  ModuleFeatures remote{"remote device", choice.device->RemoteFeatureMap()};
  if (options.load) LoadSettingsFile(remote, *options.load);
  for (const auto& setting : settings) {
    SetFeatureFromText(*remote.Find(setting.name), setting.name, setting.value);
  }
  std::optional<ChunkReport> chunks;
  if (options.chunks) chunks.emplace(remote, options.json);
  auto stream = session->OpenFirstStream(choice.device);
  FrameCapture capture(remote, std::move(output), options.json);

  AcquisitionPlan plan{options.frames, options.buffers, options.timeoutMs,
                       options.bufferMemoryLimit};
  Progress progress(options.frames, isatty(STDERR_FILENO) == 1);
  InterruptScope interruptScope;
  AcquisitionResult result = Acquire(
      stream, remote, plan,
      [&capture, &chunks](kda::CBuffer& buffer, bool incomplete, bool mayHold) {
        if (chunks) chunks->OnFrame(buffer);
        return capture.OnFrame(buffer, incomplete, mayHold);
      },
      [&capture](kda::CBuffer* buffer) { capture.WriteHeld(buffer); }, progress, interrupted);
  if (result.timedOut) {
    std::string grabbed = std::to_string(result.counts.frames);
    if (options.frames > 0) grabbed += " of " + std::to_string(options.frames);
    throw ToolError("no frame arrived within " + std::to_string(options.timeoutMs) + " ms (" +
                    grabbed + " frames grabbed)");
  }
  PrintSummary(result, capture, chunks ? &*chunks : nullptr, options.json);
  // Ctrl-C is how a grab without a count ends; one with a count did not reach it.
  if (result.interrupted && options.frames > 0) {
    std::cerr << "kdga: interrupted after " << result.counts.frames << " of " << options.frames
              << " frames\n";
    return kExitInterrupted;
  }
  return kExitOk;
}

}  // namespace kdga

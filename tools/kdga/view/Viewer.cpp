/*
 * Runs the camera's side of the page in one loop that takes requests, frames, device events, log
 * lines and feature changes in turn. Requests go from Run to Handle, which parses them and picks
 * the method that calls the library. Frames go from Run through OnFrame, ConvertParts and Pictures
 * to the pages that are ready, and stay converted in a small ring so that Pixel can still answer
 * once the buffer is gone. Log lines double as error reasons: Start, Stop, Set and Load empty the
 * queue with PumpLog before calling the library, so what it returns afterwards belongs to that
 * call.
 */
#include "Viewer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/Camera.h>
#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Event.h>
#include <KdGenericDeviceAccess/EventData.h>
#include <KdGenericDeviceAccess/EventManager.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>
#include <KdGenericDeviceAccess/LogQueue.h>

#include "Commands.h"
#include "FeatureValues.h"
#include "Json.h"
#include "ModuleFeatures.h"
#include "PartFiles.h"
#include "PixelFormat.h"
#include "ReadWatch.h"
#include "Text.h"
#include "ToolError.h"
#include "Utf8.h"
#include "ValueParsing.h"

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga::view {
namespace {

// Size of the ring of converted frames. With 4, converting the fifth frame overwrites the first,
// and Pixel no longer finds that one.
constexpr std::size_t kShownFrames = 4;
constexpr std::size_t kLogLinesPerRound = 200;
constexpr auto kStatsPeriod = std::chrono::milliseconds(500);
// Pace of the Polled round of SendChanges; the Changed round runs on every pass of the loop
// instead.
constexpr auto kPollPeriod = std::chrono::seconds(1);

// A JSON message built by `body` inside its object, after its "type".
template <typename Body>
std::string Message(const char* type, Body&& body) {
  std::ostringstream text;
  {
    // The writer has its own scope so that it is gone before the text is read from the stream.
    JsonWriter json(text);
    json.BeginObject();
    json.Member("type", std::string(type));
    body(json);
    json.EndObject();
  }
  return text.str();
}

// A value of another type than these three gives an empty string, so the event is still reported.
std::string EventValueText(const kda::EventValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<std::int16_t>(&value)) return std::to_string(*number);
  if (const auto* number = std::get_if<std::int32_t>(&value)) return std::to_string(*number);
  return "";
}

std::shared_ptr<kda::CFeatureMap> ModuleMap(kda::CCamera& camera, Module module) {
  switch (module) {
    case Module::System:
      return camera.SystemFeatureMap();
    case Module::Interface:
      return camera.InterfaceFeatureMap();
    case Module::Device:
      return camera.DeviceFeatureMap();
    case Module::Remote:
      return camera.RemoteFeatureMap();
    case Module::Stream:
      return camera.StreamFeatureMap();
  }
  return nullptr;
}

// A file of the viewer's own for the library's settings calls; removed when it goes. Its
// path is made here, never taken from the page.
class ScratchFile {
 public:
  // An empty TMPDIR counts as unset and gives /tmp. mkstemp replaces the six X characters inside
  // path_ itself and creates the file, so the name cannot be one already in use. The descriptor is
  // closed at once because the file is opened again by its path.
  ScratchFile() {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder && *folder ? folder : "/tmp") + "/kdga-view-XXXXXX";
    const int descriptor = mkstemp(path_.data());
    if (descriptor < 0) throw ToolError("cannot create a scratch file for the settings");
    close(descriptor);
  }
  ~ScratchFile() { std::remove(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& Path() const noexcept { return path_; }
  // Replaces the whole content. The flush comes before the test, since an error such as a full
  // disk may show only when the buffered bytes are written out.
  bool Write(const std::string& content) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out.flush());
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// `saving` changes only the wording of the summary. Loading with twelve settings written and one
// issue reads "applied 12 settings, 1 not applied".
void WriteSettingsResult(JsonWriter& json, const kda::CSettingsResult& result, bool saving) {
  json.Member("done", result.done);
  json.Member("written", std::uint64_t{result.written});
  json.Key("issues").BeginArray();
  for (const auto& issue : result.issues) {
    std::string line = std::string(SettingsIssueName(issue.kind)) + ": ";
    if (issue.line > 0) line += "line " + std::to_string(issue.line) + ": ";
    json.String(line + issue.name + ": " + issue.message);
  }
  json.EndArray();
  const std::string done = saving ? "saved" : "applied";
  json.Member("summary", done + " " + std::to_string(result.written) + " settings, " +
                             std::to_string(result.issues.size()) + " not " + done);
}

// Sets the feature from the page's text as its kind reads it; false with `problem` set when
// the text is not a value of that kind, false alone when the library refused it.
bool Apply(kda::CFeature& feature, const std::string& text, std::string& problem) {
  switch (feature.FeatureType()) {
    case Kind::INTEGER: {
      const auto value = ParseInteger(text);
      if (!value) problem = "expected a whole number";
      // Bad text gives an empty value, and the short circuit then skips the setter, so the library
      // is not called. `problem` tells the two failures apart: it stays empty when the library
      // refused.
      return value && feature.SetIntegerValue(*value);
    }
    case Kind::FLOAT: {
      const auto value = ParseFloat(text);
      if (!value) problem = "expected a number";
      return value && feature.SetFloatValue(*value);
    }
    case Kind::BOOLEAN: {
      const auto value = ParseBoolean(text);
      if (!value) problem = "expected true or false";
      return value && feature.SetBooleanValue(*value);
    }
    case Kind::ENUMERATION:
      return feature.SetEnumerationValue(text);
    case Kind::STRING:
      return feature.SetStringValue(text);
    default:
      problem = "this feature holds no value";
      return false;
  }
}

}  // namespace

Viewer::Viewer(kda::CCamera& camera, WebServer& server, ViewerSettings settings)
    : camera_(camera),
      server_(server),
      settings_(settings),
      log_(std::make_shared<kda::CLogQueue>()),
      shown_(kShownFrames) {
  // Comes first, so that lines logged while the panels are built and the event is registered are
  // queued too.
  WatchLibraryLines(log_);
  for (const auto& name : ModuleNames()) {
    panels_.push_back(std::make_unique<FeaturePanel>(name, ModuleMap(camera, ParseModule(name))));
  }
  // A null result only turns PumpEvents off; the rest of the viewer works without device events.
  deviceEvents_ = kda::CEventManager::RegisterEvent(camera.Device(), kda::EventType::kRemoteDevice);
}

Viewer::~Viewer() {
  // The order matters: the registration and the panels go first, one last PumpLog passes on what
  // was logged meanwhile, and only then is the queue detached.
  if (deviceEvents_) kda::CEventManager::UnregisterEvent(deviceEvents_);
  panels_.clear();
  PumpLog();
  WatchLibraryLines(nullptr);
}

void Viewer::Run(const std::atomic<bool>& stop) {
  auto lastStats = Clock::now();
  auto lastPoll = Clock::now();
  while (!stop.load()) {
    PageMessage message;
    // While acquiring the wait is inside the producer, for the next frame.
    auto wait = acquiring_ ? std::chrono::milliseconds(0) : std::chrono::milliseconds(50);
    // At most 16 messages are handled per pass, so a page that sends many cannot hold up the
    // frames. Only the first call may wait: with three messages queued, all three are handled and
    // the fourth call returns false at once.
    for (int handled = 0; handled < 16 && server_.NextMessage(message, wait); ++handled) {
      Handle(message);
      wait = std::chrono::milliseconds(0);
    }
    if (acquiring_) {
      if (kda::CFrame frame = camera_.GetFrame(20)) OnFrame(frame);
    }
    PumpEvents();
    PumpLog();
    SendChanges(FeaturePanel::Round::Changed);
    const auto now = Clock::now();
    if (now - lastPoll >= kPollPeriod) {
      // Set to now rather than moved on by one period, so a long pass is followed by one poll and
      // not by several to catch up.
      lastPoll = now;
      SendChanges(FeaturePanel::Round::Polled);
    }
    if (now - lastStats >= kStatsPeriod) {
      lastStats = now;
      SendStats();
    }
  }
  if (acquiring_) camera_.StopAcquisition();
  acquiring_ = false;
}

void Viewer::Handle(const PageMessage& message) {
  std::string error;
  const auto command = ParsePageCommand(message.text, error);
  // Text that does not parse is answered to its sender alone, and the loop goes on.
  if (!command) {
    Send(message.client, Message("error", [&](JsonWriter& json) { json.Member("reason", error); }));
    return;
  }
  // Start, Stop and Save do not count as writes and work with readOnly too. The test comes before
  // the dispatch, so a refused command reaches neither a feature nor a scratch file.
  const bool writes =
      command->verb == Verb::Set || command->verb == Verb::Exec || command->verb == Verb::Load;
  if (writes && settings_.readOnly) {
    Reply(message.client, command->verb == Verb::Load ? "loaded" : "result", *command, false,
          "refused: the viewer runs with --read-only");
    return;
  }
  switch (command->verb) {
    case Verb::Hello:
      return Hello(message.client);
    case Verb::Start:
      return Start(message.client);
    case Verb::Stop:
      return Stop(message.client);
    case Verb::Set:
    case Verb::Exec:
      return Set(message.client, *command);
    case Verb::Save:
      return Save(message.client, *command);
    case Verb::Load:
      return Load(message.client, *command);
    case Verb::Pixel:
      return Pixel(message.client, *command);
    default:
      return;
  }
}

// Gives one page its full starting state. The module list goes first, then each module's tree
// before its values, and the updates from SendChanges build on these.
void Viewer::Hello(std::uint64_t client) {
  const kda::DeviceDescription& device = camera_.Description();
  Send(client, Message("hello", [&](JsonWriter& json) {
         json.Member("device", device.id);
         json.Member("vendor", device.vendor);
         json.Member("model", device.model);
         json.Member("serial", device.serialNumber);
         json.Member("producer", device.producer);
         json.Member("readOnly", settings_.readOnly);
         json.Member("acquiring", acquiring_);
         json.Key("modules").BeginArray();
         for (const auto& panel : panels_) json.String(panel->Module());
         json.EndArray();
       }));
  for (const auto& panel : panels_) {
    Send(client, panel->TreeMessage());
    Send(client, panel->AllValues());
  }
}

// A start while already acquiring is answered with success and leaves the counters alone.
// Otherwise they begin again together with rateStart_, so the first rate does not include the time
// before the start.
void Viewer::Start(std::uint64_t client) {
  // Old lines are taken out first; Reply would otherwise give them as the reason for this start.
  PumpLog();
  if (!acquiring_) {
    acquiring_ = camera_.StartAcquisition(settings_.buffers);
    frames_ = incomplete_ = 0;
    rateFrames_ = 0;
    rateStart_ = Clock::now();
  }
  PageCommand command;
  Reply(client, "result", command, acquiring_, "the acquisition did not start");
  // Starting can change which features are writeable, so every panel is gone through completely.
  SendChanges(FeaturePanel::Round::Everything);
  SendStats();
}

void Viewer::Stop(std::uint64_t client) {
  PumpLog();
  // Stopping while idle succeeds without calling the library. acquiring_ is cleared whatever the
  // outcome, so Run goes back to waiting for messages and asks for no more frames.
  bool stopped = !acquiring_ || camera_.StopAcquisition();
  acquiring_ = false;
  PageCommand command;
  Reply(client, "result", command, stopped, "the acquisition did not stop cleanly");
  SendChanges(FeaturePanel::Round::Everything);
  SendStats();
}

// Serves both Set and Exec. An unknown module and an unknown feature get the same answer.
void Viewer::Set(std::uint64_t client, const PageCommand& command) {
  FeaturePanel* panel = Panel(command.module);
  auto feature = panel ? panel->Find(command.name) : nullptr;
  if (!feature) {
    Reply(client, "result", command, false, "no feature of that name");
    return;
  }
  PumpLog();
  std::string problem;
  bool ok = false;
  if (command.verb == Verb::Exec) {
    // The type is tested first, so ExecuteCommand is not called on a feature that is no command.
    ok = feature->FeatureType() == Kind::COMMAND && feature->ExecuteCommand();
    if (feature->FeatureType() != Kind::COMMAND) problem = "not a command";
  } else {
    ok = Apply(*feature, command.value, problem);
  }
  // This text is a fallback: when the library logged lines during the call, Reply sends those
  // instead.
  Reply(client, "result", command, ok, problem.empty() ? "the library refused it" : problem);
  // One write can change other features of its module, so that panel is gone through completely
  // while the others get the Changed round.
  SendChanges(FeaturePanel::Round::Everything, panel);
}

// The library saves to a path, so the settings pass through a scratch file and reach the page as
// `content`; the file is removed on return. When `done` is false the content is empty and the log
// lines become the reason.
void Viewer::Save(std::uint64_t client, const PageCommand& command) {
  FeaturePanel* panel = Panel(command.module);
  if (!panel || !panel->Map()) {
    Reply(client, "settings", command, false, "this module has no features");
    return;
  }
  ScratchFile file;
  const kda::CSettingsResult result = panel->Map()->SaveSettings(file.Path());
  const std::string content = result.done ? file.Read() : std::string();
  const auto lines = PumpLog();
  Send(client, Message("settings", [&](JsonWriter& json) {
         json.Member("module", command.module);
         json.Member("content", content);
         WriteSettingsResult(json, result, true);
         if (!result.done) json.Member("reason", Join(lines, "\n"));
       }));
}

void Viewer::Load(std::uint64_t client, const PageCommand& command) {
  FeaturePanel* panel = Panel(command.module);
  if (!panel || !panel->Map()) {
    Reply(client, "loaded", command, false, "this module has no features");
    return;
  }
  ScratchFile file;
  if (!file.Write(command.value)) {
    Reply(client, "loaded", command, false, "cannot write the scratch file for the settings");
    return;
  }
  // Emptied just before the load, so that `lines` below holds what the load itself logged.
  PumpLog();
  const kda::CSettingsResult result = panel->Map()->LoadSettings(file.Path());
  const auto lines = PumpLog();
  Send(client, Message("loaded", [&](JsonWriter& json) {
         json.Member("module", command.module);
         // Stricter than `done`: a load that finished but left one setting unapplied reports
         // false. It then has no reason, and the issue list tells what happened.
         json.Member("ok", result.done && result.issues.empty());
         WriteSettingsResult(json, result, false);
         if (!result.done) json.Member("reason", Join(lines, "\n"));
       }));
  SendChanges(FeaturePanel::Round::Everything, panel);
}

// A frame that has left the ring, or a part number out of range, leaves `value` empty; the page
// gets its answer all the same.
void Viewer::Pixel(std::uint64_t client, const PageCommand& command) {
  std::string value;
  for (const auto& shown : shown_) {
    if (shown.used && shown.id == command.frameId && command.part < shown.parts.size()) {
      value = shown.parts[command.part].ValueAt(command.x, command.y);
    }
  }
  Send(client, Message("pixel", [&](JsonWriter& json) {
         json.Member("frame", command.frameId);
         json.Member("part", std::uint64_t{command.part});
         json.Member("x", std::uint64_t{command.x});
         json.Member("y", std::uint64_t{command.y});
         json.Member("value", value);
       }));
}

void Viewer::OnFrame(kda::CFrame& frame) {
  kda::CBuffer& buffer = frame.Buffer();
  // Counted before the test for waiting pages, so the statistics cover frames that nobody is
  // shown.
  ++frames_;
  ++rateFrames_;
  const bool incomplete = buffer.IsIncomplete();
  if (incomplete) ++incomplete_;
  lastFrameId_ = buffer.GetFrameID();
  const std::vector<ReadyPage> pages = server_.ReadyPages();
  if (pages.empty()) return;  // nobody waits: the buffer goes straight back

  // nextShown_ keeps growing and the remainder picks the slot: 0, 1, 2, 3, then 0 again. It moves
  // on only for frames that are converted, so skipped frames push nothing out of the ring.
  ShownFrame& shown = shown_[nextShown_++ % shown_.size()];
  shown.id = lastFrameId_;
  shown.used = true;
  // The inside of a JSON object without its braces, which Pictures puts into the header of each
  // part. The timestamp has to be read before the frame is released.
  std::string members = "\"frame\":" + std::to_string(shown.id) +
                        ",\"timestamp\":" + std::to_string(buffer.GetTimeStamp()) +
                        ",\"incomplete\":" + (incomplete ? "true" : "false");
  try {
    // A ToolError costs this frame its pictures but does not end the loop: with no parts and one
    // error text, Pictures makes a single message that carries the error.
    ConvertParts(buffer, shown);
    members += ChunkMembers(buffer);
  } catch (const ToolError& error) {
    shown.parts.clear();
    shown.errors.assign(1, error.what());
  }
  // From here on only the converted parts in `shown` are used. Releasing before the pictures are
  // made gives the producer its buffer back sooner.
  frame.Release();

  // Pages that want the same pictures share them.
  std::vector<std::pair<DisplaySettings, std::vector<std::shared_ptr<const std::string>>>> made;
  for (const ReadyPage& page : pages) {
    // With two pages on equal settings and a third on others, Pictures runs twice, not three
    // times.
    auto same = std::find_if(made.begin(), made.end(),
                             [&](const auto& entry) { return entry.first == page.display; });
    if (same == made.end()) {
      made.emplace_back(page.display, Pictures(shown, members, page.display));
      same = std::prev(made.end());
    }
    server_.OfferFrame(page.client, same->second);
  }
  // Counts frames, not pages: one frame offered to three pages adds 1.
  ++sent_;
}

// Fills the slot's parts and errors so that index k means the same part in both. The parts read
// here point into the buffer's memory, so the conversion must be finished before OnFrame releases
// the frame.
void Viewer::ConvertParts(kda::CBuffer& buffer, ShownFrame& shown) {
  // With no parts reported, the whole buffer is treated as one part.
  const std::uint32_t count = buffer.GetNumParts();
  std::vector<FramePart> parts;
  if (count > 0) {
    parts = ReadParts(buffer, count);
  } else {
    FramePart whole;
    whole.pixelFormat = BufferPixelFormat(buffer).value_or(0);
    if (whole.pixelFormat == 0) {
      // A producer that does not say: the camera's PixelFormat.
      auto remote = camera_.RemoteFeatureMap();
      // The feature gives a name, which is looked up for its code. If any of these steps yields
      // nothing, the format stays 0, the mark for unknown, and the part still goes on to Convert.
      auto feature = remote ? remote->Find("PixelFormat") : nullptr;
      const PixelFormatInfo* info =
          feature ? FindPixelFormat(feature->GetEnumerationValue().value_or("")) : nullptr;
      if (info) whole.pixelFormat = info->code;
    }
    whole.width = static_cast<std::uint32_t>(buffer.GetWidth());
    whole.height = static_cast<std::uint32_t>(buffer.GetHeight());
    whole.data = static_cast<const std::uint8_t*>(buffer.GetMemoryPointer());
    whole.size = static_cast<std::size_t>(buffer.GetSizeFilled());
    if (!whole.data) throw ToolError("the producer gave a buffer without memory");
    parts.push_back(whole);
  }
  shown.parts.resize(parts.size());
  shown.errors.assign(parts.size(), std::string());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const FramePart& part = parts[k];
    const ImageView image{part.width, part.height, FindPixelFormat(part.pixelFormat), part.data,
                          part.size};
    // One part that fails does not spoil the others. Width 0 is the mark by which Pictures knows
    // that there is no image, and the format name is kept for the page's error message.
    if (!shown.parts[k].Convert(image, shown.errors[k])) {
      shown.parts[k].width = shown.parts[k].height = 0;
      shown.parts[k].format = PixelFormatName(part.pixelFormat);
    }
  }
}

// The result starts with a comma so that it can be appended to the frame's members as it is. It is
// empty when the chunk data cannot be attached.
std::string Viewer::ChunkMembers(kda::CBuffer& buffer) {
  auto remote = camera_.RemoteFeatureMap();
  auto mode = remote ? remote->Find("ChunkModeActive") : nullptr;
  // Asked only when the camera sends chunks, so that frames without any cost no log line.
  if (!mode || !mode->IsReadable() || !mode->GetBooleanValue()) return {};
  // The empty owner makes this a pointer that owns nothing: dropping it does not delete the
  // buffer, which belongs to the frame.
  const std::shared_ptr<kda::CBuffer> view(std::shared_ptr<kda::CBuffer>(), &buffer);
  if (!remote->AttachChunkData(view)) return {};
  std::string members = ",\"chunks\":{";
  bool first = true;
  for (const auto& feature : remote->Features()) {
    const std::string name = feature->GetName().value_or("");
    // rfind at position 0 tests for the prefix. Writeable features with that prefix are passed
    // over as settings rather than data of this frame.
    if (name.rfind("Chunk", 0) != 0 || feature->IsWriteable() || UnreadableReason(*feature)) {
      continue;
    }
    members += (first ? "" : ",") + JsonQuote(name) + ":" + JsonQuote(ValueText(*feature));
    first = false;
  }
  // Detached before returning, because OnFrame releases the buffer next and the feature map must
  // not refer to it then.
  remote->DetachChunkData();
  return members + "}";
}

// Makes one message per part, or a single error message when there are no parts. The list is never
// empty, which matters because an empty one would not wake the page's sender.
std::vector<std::shared_ptr<const std::string>> Viewer::Pictures(const ShownFrame& shown,
                                                                 const std::string& frameMembers,
                                                                 const DisplaySettings& settings) {
  std::vector<std::shared_ptr<const std::string>> messages;
  const std::size_t count = std::max<std::size_t>(shown.parts.size(), 1);
  for (std::size_t k = 0; k < count; ++k) {
    std::string header = "{" + frameMembers + ",\"part\":" + std::to_string(k) +
                         ",\"parts\":" + std::to_string(count);
    Picture picture;
    std::string error = k < shown.errors.size() ? shown.errors[k] : "no image";
    const bool have = k < shown.parts.size() && shown.parts[k].width > 0;
    if (have && !pictures_.Make(shown.parts[k], settings, picture)) error = "JPEG encoding failed";
    if (have && error.empty()) {
      const ConvertedPart& part = shown.parts[k];
      // `bits` is the number of significant bits: a 16-bit part with a shift of 4 gives 16 - 4 =
      // 12, and any other depth gives 8.
      header += ",\"width\":" + std::to_string(part.width) +
                ",\"height\":" + std::to_string(part.height) +
                ",\"format\":" + JsonQuote(part.format) + ",\"encoding\":\"" + picture.encoding +
                "\",\"bits\":" + std::to_string(part.bitDepth == 16 ? 16 - part.shift : 8) +
                ",\"low\":" + std::to_string(picture.low) +
                ",\"high\":" + std::to_string(picture.high) + ",\"histogram\":[";
      for (std::size_t bin = 0; bin < part.histogram.size(); ++bin) {
        header += (bin ? "," : "") + std::to_string(part.histogram[bin]);
      }
      header += "]";
    } else {
      // Make may have filled some of the picture before it failed, so an error goes out with an
      // empty one.
      picture = Picture{};
      if (k < shown.parts.size()) header += ",\"format\":" + JsonQuote(shown.parts[k].format);
      header += ",\"error\":" + JsonQuote(error);
    }
    // ValidUtf8 is applied to the header alone; the picture's bytes are binary and must stay as
    // they are.
    messages.push_back(
        std::make_shared<const std::string>(PictureMessage(ValidUtf8(header + "}"), picture)));
  }
  return messages;
}

// The rate is the frames since rateStart_ over the seconds passed: 15 frames in 0.5 s give 30.
// Start and Stop call this at odd moments, so a stretch shorter than 0.5 s runs on and the former
// rate is sent again; when idle the rate is 0.
void Viewer::SendStats() {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - rateStart_).count();
  if (seconds >= 0.5) {
    fps_ = rateFrames_ / seconds;
    rateFrames_ = 0;
    rateStart_ = now;
  }
  if (!acquiring_) fps_ = 0;
  const std::uint64_t lost =
      acquiring_ && camera_.DataStream() ? camera_.DataStream()->GetLostFrames() : 0;
  SendToAll(Message("stats", [&](JsonWriter& json) {
    json.Member("acquiring", acquiring_);
    json.Member("fps", RoundToDecimals(fps_, 1));
    json.Member("frames", frames_);
    json.Member("complete", frames_ - incomplete_);
    json.Member("incomplete", incomplete_);
    json.Member("lost", lost);
    json.Member("frameId", lastFrameId_);
    json.Member("sent", sent_);
  }));
}

void Viewer::PumpEvents() {
  if (!deviceEvents_) return;
  // At most 16 events are passed on at a time, so a burst cannot hold up the frames; the others
  // wait for the next pass.
  for (int k = 0; k < 16 && deviceEvents_->IsNewEventAvailable(); ++k) {
    const auto data = deviceEvents_->GetEventData(0);
    if (!data) break;
    SendToAll(Message("event", [&](JsonWriter& json) {
      json.Member("id", EventValueText(data->ID));
      json.Member("data", EventValueText(data->Data));
    }));
  }
}

// Empties the queue but keeps the first 200 lines: with 250 queued, 200 are sent and returned and
// `dropped` is 50. Printing is not limited.
std::vector<std::string> Viewer::PumpLog() {
  std::vector<std::string> lines;
  std::string line;
  std::uint64_t dropped = 0;
  while (log_->TryTake(line)) {
    if (settings_.printLog) std::fprintf(stderr, "%s\n", line.c_str());
    if (lines.size() < kLogLinesPerRound) {
      lines.push_back(line);
    } else {
      ++dropped;
    }
  }
  if (settings_.printLog && !lines.empty()) std::fflush(stderr);
  if (lines.empty()) return lines;
  SendToAll(Message("log", [&](JsonWriter& json) {
    json.Key("lines").BeginArray();
    for (const auto& text : lines) json.String(text);
    json.EndArray();
    json.Member("dropped", dropped);
  }));
  return lines;
}

// With `only` set, `round` applies to that panel and the others get Changed. Changes are collected
// even with no page open and then dropped by SendToAll; a page that opens later gets the complete
// values from Hello.
void Viewer::SendChanges(FeaturePanel::Round round, const FeaturePanel* only) {
  for (const auto& panel : panels_) {
    const auto panelRound = only && panel.get() != only ? FeaturePanel::Round::Changed : round;
    if (auto changes = panel->Changes(panelRound)) SendToAll(std::move(*changes));
  }
}

// Null for a name that no panel has, which can happen because the name comes from the page. The
// pointer stays good until the destructor clears panels_.
FeaturePanel* Viewer::Panel(const std::string& module) {
  for (const auto& panel : panels_) {
    if (panel->Module() == module) return panel.get();
  }
  return nullptr;
}

// Takes the log lines itself, so a caller must not pump the log between the library call and this
// one, or the reason is lost. The pages get those lines as a log message ahead of the reply.
void Viewer::Reply(std::uint64_t client, const std::string& what, const PageCommand& command,
                   bool ok, const std::string& fallback) {
  const std::vector<std::string> lines = PumpLog();
  Send(client, Message(what.c_str(), [&](JsonWriter& json) {
         json.Member("module", command.module);
         json.Member("name", command.name);
         json.Member("ok", ok);
         if (!ok) json.Member("reason", lines.empty() ? fallback : Join(lines, "\n"));
       }));
}

// Browsers close a WebSocket on a text message that is not valid UTF-8, and one odd byte in a
// device string or log line would be enough.
void Viewer::Send(std::uint64_t client, std::string text) {
  server_.Send(client, std::make_shared<const std::string>(ValidUtf8(std::move(text))));
}

// With no page open, the work on the text is saved. Otherwise one string is made and shared by the
// queues of all pages.
void Viewer::SendToAll(std::string text) {
  if (!server_.AnyPage()) return;
  server_.SendToAll(std::make_shared<const std::string>(ValidUtf8(std::move(text))));
}

}  // namespace kdga::view

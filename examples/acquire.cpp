// The acquisition loop as a host writes it: open the module tree of a GenTL producer, announce
// payload-size buffers, register the new-buffer event, queue, start, take and verify frames
// until enough have arrived, then shut everything down in order.
//
//   acquire [producer.cti [device-id [frames]]]
//
// Without arguments it runs 100 frames on the simulated producer built beside it, on the first
// device of the first interface. "-" keeps the default of an argument. Frames of the simulated
// producer are checked against its test pattern; every producer's frames must carry rising
// frame IDs. Exit status 0 only when every step worked and every frame was right.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <KdSimPattern.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kdga = KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint64_t kListTimeoutMs = 1000;           // interface and device list updates
constexpr std::uint64_t kMinimumBuffers = 4;             // more if the producer asks for more
constexpr auto kFrameTimeout = std::chrono::seconds(5);  // without a frame: give up
constexpr auto kProgressEvery = std::chrono::milliseconds(250);

struct Options {
  std::string producer = KDGA_EXAMPLE_PRODUCER;
  std::optional<std::string> deviceID;  // none: the first device of the first interface
  std::uint64_t frames = 100;
};

struct Counts {
  std::uint64_t frames = 0;
  std::uint64_t wrong = 0;
  std::uint64_t incomplete = 0;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  const auto given = [&](int index) { return argc > index && std::strcmp(argv[index], "-") != 0; };
  if (argc > 4 ||
      (argc > 1 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
    return false;
  }
  if (given(1)) options.producer = argv[1];
  if (given(2)) options.deviceID = argv[2];
  if (given(3)) {
    char* end = nullptr;
    const unsigned long long frames = std::strtoull(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0' || *argv[3] == '-' || frames == 0) return false;
    options.frames = frames;
  }
  return true;
}

// The library writes its diagnostics here; the example shows them when something failed.
void PrintLog(kdga::CLogQueue& log) {
  std::string line;
  while (log.TryTake(line)) std::cerr << "  log: " << line << '\n';
}

// The device to use: the named one on any interface, else the first one found. The interface
// it belongs to is opened; `interface` receives it.
std::shared_ptr<kdga::CDevice> FindDevice(kdga::CSystem& system, const Options& options,
                                          std::shared_ptr<kdga::CInterface>& interface) {
  system.UpdateInterfaces(kListTimeoutMs);
  const auto interfaces = system.Interfaces();
  if (!interfaces) return nullptr;
  for (const auto& candidate : *interfaces) {
    if (!candidate->Open()) continue;
    candidate->UpdateDevices(kListTimeoutMs);
    for (const auto& device : candidate->Devices()) {
      if (!options.deviceID || device->GetID() == *options.deviceID) {
        interface = candidate;
        return device;
      }
    }
    candidate->Close();
  }
  return nullptr;
}

std::uint64_t PixelFormatOf(kdga::CBuffer& buffer) {
  const auto bytes =
      buffer.GetCustomInfoData(kdga::BufferInfo::kPixelFormat, sizeof(std::uint64_t));
  std::uint64_t format = 0;
  if (bytes && bytes->size() == sizeof format) std::memcpy(&format, bytes->data(), sizeof format);
  return format;
}

// One frame: rising frame ID, data present, and for the simulated producer the exact pattern.
bool FrameIsRight(kdga::CBuffer& buffer, bool checkPattern, std::uint64_t previousFrameID,
                  std::uint64_t& frameID) {
  frameID = buffer.GetFrameID();
  const std::uint64_t filled = buffer.GetSizeFilled();
  const void* data = buffer.GetMemoryPointer();
  if (frameID <= previousFrameID || filled == 0 || data == nullptr) return false;
  if (!checkPattern) return true;
  return kdsim::CheckPattern(data, static_cast<std::size_t>(filled), frameID,
                             static_cast<std::uint32_t>(buffer.GetWidth()),
                             static_cast<std::uint32_t>(buffer.GetHeight()),
                             static_cast<std::uint32_t>(PixelFormatOf(buffer)));
}

int Fail(const char* what, kdga::CLogQueue& log) {
  std::cerr << "acquire: " << what << '\n';
  PrintLog(log);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: acquire [producer.cti|- [device-id|- [frames]]]\n"
                 "  defaults: "
              << KDGA_EXAMPLE_PRODUCER << ", the first device, 100 frames\n";
    return 1;
  }
  const auto log = std::make_shared<kdga::CLogQueue>();
  kdga::CGlobals::RegisterLogger(log);

  // 1. The module tree down to one open data stream.
  auto system = std::make_shared<kdga::CSystem>(options.producer);
  if (!system->Open()) return Fail("cannot open the producer", *log);
  std::shared_ptr<kdga::CInterface> interface;
  const auto device = FindDevice(*system, options, interface);
  if (!device) return Fail("no such device", *log);
  std::int32_t openError = 0;
  if (!device->Open(kdga::DeviceAccess::kControl, {}, {}, openError) ||
      device->Datastreams().empty()) {
    return Fail("cannot open the device or it has no data stream", *log);
  }
  const auto stream = device->Datastreams().front();
  if (!stream->Open()) return Fail("cannot open the data stream", *log);
  const bool simulated = system->GetVendor() == std::optional<std::string>("KdSim");
  std::cout << "device " << device->GetID() << " (" << device->GetModel().value_or("?")
            << "), stream " << stream->GetID() << ", pattern check " << (simulated ? "on" : "off")
            << '\n';

  // 2. Payload-size buffers and the new-buffer event; 3. queue them all and start.
  const std::uint64_t payloadSize = stream->GetPayloadSize();
  if (payloadSize == 0 || payloadSize > UINT32_MAX) return Fail("unusable payload size", *log);
  const std::uint64_t bufferCount = std::max(kMinimumBuffers, stream->GetMinimumBufferCount());
  kdga::BufferList buffers;
  for (std::uint64_t i = 0; i < bufferCount; ++i) {
    auto buffer = stream->CreateBuffer(static_cast<std::uint32_t>(payloadSize));
    if (!buffer) return Fail("cannot announce a buffer", *log);
    buffers.push_back(std::move(buffer));
  }
  auto event = kdga::CEventManager::RegisterEvent(stream, kdga::EventType::kNewBuffer);
  if (!event) return Fail("cannot register the new-buffer event", *log);
  for (const auto& buffer : buffers) {
    if (!buffer->Queue()) return Fail("cannot queue a buffer", *log);
  }
  if (!stream->StartAcquisition()) return Fail("cannot start the acquisition", *log);

  // 4. The loop: take each filled buffer, verify it, queue it again.
  Counts counts;
  std::uint64_t lastFrameID = 0;
  bool timedOut = false;
  const auto start = Clock::now();
  auto lastFrame = start;
  auto nextProgress = start + kProgressEvery;
  while (counts.frames < options.frames) {
    const auto buffer = stream->GetFilledBuffer(buffers, event);
    const auto now = Clock::now();
    if (!buffer) {
      if (now - lastFrame > kFrameTimeout) {
        timedOut = true;
        break;
      }
      std::this_thread::yield();  // the call never waits; a real host might do other work
      continue;
    }
    lastFrame = now;
    ++counts.frames;
    if (buffer->IsIncomplete()) ++counts.incomplete;
    std::uint64_t frameID = 0;
    if (!FrameIsRight(*buffer, simulated, lastFrameID, frameID)) {
      ++counts.wrong;
      std::cerr << "\nwrong frame " << frameID << " after frame " << lastFrameID << '\n';
    }
    lastFrameID = frameID;
    if (!buffer->Queue()) return Fail("cannot queue a buffer again", *log);
    if (now >= nextProgress) {
      std::cout << "\rframes " << counts.frames << '/' << options.frames << std::flush;
      nextProgress = now + kProgressEvery;
    }
  }
  const double seconds = std::chrono::duration<double>(lastFrame - start).count();
  const std::uint64_t lost = stream->GetLostFrames();

  // 5. Stop, flush, revoke, unregister, close, and destroy the system.
  bool shutDown = stream->StopAcquisition();
  shutDown = stream->DiscardAllBuffers() && shutDown;
  for (const auto& buffer : buffers) shutDown = stream->RevokeBuffer(buffer) && shutDown;
  buffers.clear();
  kdga::CEventManager::UnregisterEvent(event);
  shutDown = stream->Close() && shutDown;
  shutDown = device->Close() && shutDown;
  shutDown = interface->Close() && shutDown;
  shutDown = system->Close() && shutDown;
  system.reset();

  std::cout << "\rframes " << counts.frames << ", " << (seconds > 0 ? counts.frames / seconds : 0.0)
            << " frames/s, lost " << lost << ", incomplete " << counts.incomplete << ", wrong "
            << counts.wrong << '\n';
  const bool ok = counts.wrong == 0 && !timedOut && shutDown;
  if (timedOut) std::cerr << "acquire: no frame for " << kFrameTimeout.count() << " s\n";
  if (!ok) PrintLog(*log);
  kdga::CGlobals::RegisterLogger(nullptr);
  return ok ? 0 : 3;
}

// The acquisition loop through the library, as the Overview's host writes it.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include "BenchSettings.h"

namespace kdga = KdGenericDeviceAccess;

namespace kdga_bench {
namespace {

constexpr std::int32_t kNewBufferEvent = 1;
constexpr std::int32_t kControlAccess = 3;

struct LibraryTree {
  std::shared_ptr<kdga::CSystem> system;
  std::shared_ptr<kdga::CInterface> interface;
  std::shared_ptr<kdga::CDevice> device;
  std::shared_ptr<kdga::CDataStream> stream;
  kdga::BufferList buffers;
  std::shared_ptr<kdga::CEvent> event;

  // Opens everything down to a grabbing stream with every buffer queued.
  bool Open(int bufferCount) {
    system = std::make_shared<kdga::CSystem>(KDSIM_PRODUCER_PATH);
    if (!system->Open() || !system->UpdateInterfaces(0) || system->Interfaces()->empty()) {
      return false;
    }
    interface = system->Interfaces()->front();
    if (!interface->Open() || !interface->UpdateDevices(0) || interface->Devices().empty()) {
      return false;
    }
    device = interface->Devices().front();
    std::int32_t error = 0;
    if (!device->Open(kControlAccess, {}, {}, error) || device->Datastreams().empty()) {
      return false;
    }
    stream = device->Datastreams().front();
    if (!stream->Open()) return false;
    for (int i = 0; i < bufferCount; ++i) {
      buffers.push_back(stream->CreateBuffer(kPayload));
      if (!buffers.back()) return false;
    }
    event = kdga::CEventManager::RegisterEvent(stream, kNewBufferEvent);
    if (!event) return false;
    for (const auto& buffer : buffers) {
      if (!buffer->Queue()) return false;
    }
    return StartAcquisition();
  }

  bool StartAcquisition() { return stream->StartAcquisition(); }
  bool StopAcquisition() { return stream->StopAcquisition(); }

  // One frame as the Overview's host handles it; false when no frame was ready.
  [[gnu::noinline]] bool TakeFrame() {
    const std::shared_ptr<kdga::CBuffer> buffer = stream->GetFilledBuffer(buffers, event);
    if (!buffer) return false;
    FrameRead frame{buffer->GetMemoryPointer(), buffer->GetWidth(),   buffer->GetHeight(),
                    buffer->GetSizeFilled(),    buffer->GetFrameID(), buffer->GetTimeStamp(),
                    buffer->IsIncomplete()};
    benchmark::DoNotOptimize(frame);
    buffer->Queue();
    return true;
  }

  void Close() {
    if (!stream) return;
    stream->StopAcquisition();
    stream->DiscardAllBuffers();
    for (const auto& buffer : buffers) {
      if (buffer) stream->RevokeBuffer(buffer);
    }
    if (event) kdga::CEventManager::UnregisterEvent(event);
    stream->Close();
    device->Close();
    interface->Close();
    system->Close();
  }
};

void LibraryLoop(benchmark::State& state, Pace pace) {
  const kdsim::Control sim(KDSIM_PRODUCER_PATH);
  PrepareProducer(sim);
  LibraryTree tree;
  if (tree.Open(static_cast<int>(state.range(0)))) {
    DriveLoop(state, sim, pace, tree);
  } else {
    state.SkipWithError("cannot start the acquisition through the library");
  }
  tree.Close();
}

}  // namespace

const bool registered = [] {
  RegisterLoop("acquisition/library/free_running",
               [](benchmark::State& state) { LibraryLoop(state, Pace::kFreeRunning); });
  RegisterLoop("acquisition/library/idle_producer",
               [](benchmark::State& state) { LibraryLoop(state, Pace::kIdleProducer); });
  return true;
}();

}  // namespace kdga_bench

// What chunk data cost a host per frame: attaching a filled buffer whose layout is already
// known, then reading its chunk features.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include <chrono>
#include <thread>

#include "BenchSettings.h"

namespace kdga = KdGenericDeviceAccess;

namespace kdga_bench {
namespace {

constexpr std::uint32_t kChunkPayload = kPayload + 8 + 3 * 16;  // image trailer, three chunks

struct ChunkTree {
  std::shared_ptr<kdga::CSystem> system;
  std::shared_ptr<kdga::CDevice> device;
  std::shared_ptr<kdga::CDataStream> stream;
  std::shared_ptr<kdga::CBuffer> buffer;
  std::shared_ptr<kdga::CEvent> event;

  // One buffer, filled with a frame that carries every chunk.
  bool Open() {
    system = std::make_shared<kdga::CSystem>(KDSIM_PRODUCER_PATH);
    if (!system->Open() || !system->UpdateInterfaces(0) || system->Interfaces()->empty())
      return false;
    auto interface = system->Interfaces()->front();
    if (!interface->Open() || !interface->UpdateDevices(0) || interface->Devices().empty())
      return false;
    device = interface->Devices().front();
    std::int32_t error = 0;
    if (!device->Open(3, {}, {}, error) || device->Datastreams().empty()) return false;
    auto mode = device->RemoteFeatureMap()->Find("ChunkModeActive");
    if (!mode || !mode->SetBooleanValue(true)) return false;
    stream = device->Datastreams().front();
    if (!stream->Open()) return false;
    buffer = stream->CreateBuffer(kChunkPayload);
    event = kdga::CEventManager::RegisterEvent(stream, 1);
    if (!buffer || !event || !buffer->Queue() || !stream->StartAcquisition()) return false;
    const auto deadline = std::chrono::steady_clock::now() + kStallTimeout;
    while (!stream->GetFilledBuffer({buffer}, event)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return stream->StopAcquisition();
  }
};

void BM_AttachChunkData(benchmark::State& state) {
  const kdsim::Control sim(KDSIM_PRODUCER_PATH);
  PrepareProducer(sim);
  ChunkTree tree;
  if (!tree.Open()) {
    state.SkipWithError("cannot fill a buffer with chunk data");
    return;
  }
  const auto map = tree.device->RemoteFeatureMap();
  const auto frameId = map->Find("ChunkFrameID");
  const auto stamp = map->Find("ChunkTimestamp");
  const auto exposure = map->Find("ChunkExposureTime");
  const bool read = state.range(0) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map->AttachChunkData(tree.buffer));
    if (read) {
      benchmark::DoNotOptimize(frameId->GetIntegerValue());
      benchmark::DoNotOptimize(stamp->GetIntegerValue());
      benchmark::DoNotOptimize(exposure->GetFloatValue());
    }
  }
  tree.system->Close();
  sim.Reset();
}
BENCHMARK(BM_AttachChunkData)->ArgName("read_three")->Arg(0)->Arg(1);

}  // namespace
}  // namespace kdga_bench

// The receiver of KdGevProducer.cti against Debian's fake GigE Vision camera at 2048 x 2048
// Mono8 on loopback, one benchmark per packet size. Each run streams for a few seconds and
// reports frames/s, Gb/s, frames lost and incomplete, and CPU (in % of one core) per Gb/s of
// this process alone and of this process and the camera's together: on loopback the kernel's
// receive work runs in the sender's context, so only the sum compares receiver designs fairly.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CpuTime.h"
#include "FakeCameras.h"
#include "NetworkNamespace.h"
#include "control/ControlChannel.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpHeader.h"

namespace {

using namespace KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;
namespace bs = kdgige::protocol::bootstrap;

constexpr std::uint32_t kCamera = 0x7F000001;
constexpr auto kRunTime = std::chrono::seconds(4);

// The stream channel's packet size, written as the camera's controller for a moment (the
// camera keeps it after control is released).
bool SetPacketSize(std::uint32_t bytes) {
  kdgige::ControlChannel channel;
  if (!channel.Open(kCamera, {kCamera, kdgige::protocol::kGvcpPort})) return false;
  return channel.WriteRegister(bs::kControlPrivilege, bs::kPrivilegeControl) == 0 &&
         channel.WriteRegister(bs::StreamRegister(0, bs::kStreamPacketSizeOffset), bytes) == 0 &&
         channel.WriteRegister(bs::kControlPrivilege, 0) == 0;
}

std::shared_ptr<CFeature> Remote(CDevice& device, const char* name) {
  return device.RemoteFeatureMap()->Find(name);
}

void BM_FakeCameraStream(benchmark::State& state) {
  if (!kdgige::test::NamespaceProblem().empty()) {
    state.SkipWithError(kdgige::test::NamespaceProblem().c_str());
    return;
  }
  kdgige::test::FakeCameras cameras({"127.0.0.1"});
  if (!cameras.Ready() || !SetPacketSize(static_cast<std::uint32_t>(state.range(0)))) {
    state.SkipWithError("the fake camera did not start");
    return;
  }
  CSystem system(KDGEV_PRODUCER_PATH);
  system.Open();
  system.UpdateInterfaces(1000);
  auto lo = system.Interfaces()->at(0);
  for (const auto& i : *system.Interfaces()) {
    if (i->GetID() == "lo") lo = i;
  }
  lo->Open();
  lo->UpdateDevices(500);
  if (lo->Devices().empty()) {
    state.SkipWithError("no camera found");
    return;
  }
  auto device = lo->Devices().at(0);
  std::int32_t error = 0;
  device->Open(DeviceAccess::kExclusive, {}, {}, error);
  Remote(*device, "Width")->SetIntegerValue(2048);
  Remote(*device, "Height")->SetIntegerValue(2048);
  auto stream = device->Datastreams().at(0);
  stream->Open();
  BufferList buffers;
  for (int i = 0; i < 16; ++i) {
    buffers.push_back(stream->CreateBuffer(static_cast<std::uint32_t>(stream->GetPayloadSize())));
  }
  auto event = CEventManager::RegisterEvent(stream, EventType::kNewBuffer);
  for (const auto& b : buffers) b->Queue();

  std::uint64_t frames = 0, incomplete = 0, bytes = 0;
  double seconds = 0, ownCpu = 0, cameraCpu = 0;
  for (auto _ : state) {
    stream->StartAcquisition();
    Remote(*device, "AcquisitionStart")->ExecuteCommand();
    const auto start = Clock::now();
    const double own0 = OwnCpuSeconds(), camera0 = ProcessCpuSeconds(cameras.Pids()[0]);
    while (Clock::now() - start < kRunTime) {
      auto buffer = stream->GetFilledBuffer(buffers, event, 1000);
      if (!buffer) continue;
      ++frames;
      incomplete += buffer->IsIncomplete();
      bytes += buffer->GetSizeFilled();
      buffer->Queue();
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    ownCpu += OwnCpuSeconds() - own0;
    cameraCpu += ProcessCpuSeconds(cameras.Pids()[0]) - camera0;
    Remote(*device, "AcquisitionStop")->ExecuteCommand();
    stream->StopAcquisition();
    state.SetIterationTime(seconds);
  }
  const auto counter = [&](const char* name) {
    const auto f = stream->FeatureMap()->Find(name);
    return f ? static_cast<double>(f->GetIntegerValue()) : -1.0;
  };
  const double gbps = bytes * 8.0 / seconds / 1e9;
  state.counters["fps"] = frames / seconds;
  state.counters["Gbps"] = gbps;
  state.counters["frames_lost"] = counter("StreamLostFrameCount");
  state.counters["incomplete"] = static_cast<double>(incomplete);
  state.counters["socket_drops"] = counter("StreamSocketDrops");
  state.counters["recv_cpu_pct_per_Gbps"] = ownCpu / seconds * 100 / gbps;
  state.counters["total_cpu_pct_per_Gbps"] = (ownCpu + cameraCpu) / seconds * 100 / gbps;

  stream->DiscardAllBuffers();
  for (const auto& b : buffers) stream->RevokeBuffer(b);
  CEventManager::UnregisterEvent(event);
  stream->Close();
  device->Close();
  lo->Close();
}

BENCHMARK(BM_FakeCameraStream)
    ->ArgName("packet")
    ->Arg(1400)
    ->Arg(8000)
    ->Arg(9000)
    ->Arg(16000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

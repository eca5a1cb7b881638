// Several devices of the simulated producer acquiring at once, one host thread each, each
// running the host's whole loop from Open to Close over one shared system and interface.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 8;
constexpr std::uint32_t kPayload = kWidth * kHeight;  // Mono8
constexpr int kDevices = 4;
constexpr int kBuffersPerDevice = 3;
constexpr int kFramesPerDevice = 200;

// What one device's thread saw.
struct DeviceRun {
  int frames = 0;
  int badFrames = 0;  // wrong pattern or a frame ID that did not increase
  bool completed = false;
};

// Open, acquire kFramesPerDevice frames with every pattern checked, shut down in order.
DeviceRun Acquire(const std::shared_ptr<kdga::CDevice>& device) {
  DeviceRun run;
  std::int32_t error = -1;
  if (!device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error)) return run;
  const auto stream = device->Datastreams().front();
  if (!stream->Open()) return run;
  kdga::BufferList buffers;
  for (int i = 0; i < kBuffersPerDevice; ++i) buffers.push_back(stream->CreateBuffer(kPayload));
  const auto event = kdga::CEventManager::RegisterEvent(stream, GenTL::EVENT_NEW_BUFFER);
  if (!event) return run;
  for (const auto& buffer : buffers) buffer->Queue();
  if (!stream->StartAcquisition()) return run;

  std::uint64_t lastFrameId = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (run.frames < kFramesPerDevice && std::chrono::steady_clock::now() < deadline) {
    const auto buffer = stream->GetFilledBuffer(buffers, event);
    if (!buffer) {
      std::this_thread::yield();
      continue;
    }
    const std::uint64_t frameId = buffer->GetFrameID();
    if (frameId <= lastFrameId ||
        !kdsim::CheckPattern(buffer->GetMemoryPointer(), buffer->GetSizeFilled(), frameId, kWidth,
                             kHeight, KDSIM_PIXEL_MONO8)) {
      ++run.badFrames;
    }
    lastFrameId = frameId;
    ++run.frames;
    buffer->Queue();
  }
  run.completed = stream->StopAcquisition() && stream->DiscardAllBuffers();
  for (const auto& buffer : buffers) run.completed = stream->RevokeBuffer(buffer) && run.completed;
  kdga::CEventManager::UnregisterEvent(event);
  run.completed = stream->Close() && device->Close() && run.completed;
  return run;
}

TEST_F(HardeningTest, DevicesAcquireAtOnceOneThreadEach) {
  for (int d = 2; d < kDevices; ++d) {
    ASSERT_EQ(sim_.AddDevice("SimIF0", ("SimDev" + std::to_string(d)).c_str()), 0);
  }
  ASSERT_EQ(sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8), 0);
  ASSERT_TRUE(OpenTree(Level::kDeviceListed));
  const kdga::DeviceList devices = tree_.interface->Devices();
  ASSERT_EQ(devices.size(), std::size_t{kDevices});

  std::vector<DeviceRun> runs(kDevices);
  std::vector<std::thread> threads;
  for (int d = 0; d < kDevices; ++d) {
    threads.emplace_back([&, d] { runs[d] = Acquire(devices[d]); });
  }
  for (std::thread& thread : threads) thread.join();

  for (int d = 0; d < kDevices; ++d) {
    EXPECT_EQ(runs[d].frames, kFramesPerDevice) << "device " << d;
    EXPECT_EQ(runs[d].badFrames, 0) << "device " << d;
    EXPECT_TRUE(runs[d].completed) << "device " << d;
  }
  // The simulated descriptions give every map features; nothing else may be logged.
  EXPECT_EQ(Bodies(), Lines{});
}

}  // namespace
}  // namespace kdga_test

// Several devices of the simulated producer acquiring at once, one host thread each, each
// running the host's whole loop from Open to Close over one shared system and interface.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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

// Two host threads polling one new-buffer event: every frame reaches exactly one of them. The
// queue test and the fetch are two producer calls, so a thread may find the queue emptied by
// the other in between; that fetch is reported and gives no buffer.
TEST_F(HardeningTest, TwoThreadsPollOneEventEachFrameOnce) {
  constexpr int kFrames = 300;
  ASSERT_EQ(sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8), 0);
  ASSERT_TRUE(OpenTree(Level::kStream));
  kdga::BufferList buffers;
  for (int i = 0; i < kBuffersPerDevice; ++i)
    buffers.push_back(tree_.stream->CreateBuffer(kPayload));
  const auto event = kdga::CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event, nullptr);
  for (const auto& buffer : buffers) ASSERT_TRUE(buffer->Queue());
  ASSERT_TRUE(tree_.stream->StartAcquisition());

  std::atomic<int> taken{0};
  std::vector<std::uint64_t> frameIds[2];
  const auto poll = [&](std::vector<std::uint64_t>& ids) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken.load() < kFrames && std::chrono::steady_clock::now() < deadline) {
      const auto buffer = tree_.stream->GetFilledBuffer(buffers, event);
      if (!buffer) continue;
      ids.push_back(buffer->GetFrameID());
      taken.fetch_add(1);
      buffer->Queue();
    }
  };
  std::thread first(poll, std::ref(frameIds[0]));
  std::thread second(poll, std::ref(frameIds[1]));
  first.join();
  second.join();
  EXPECT_TRUE(tree_.stream->StopAcquisition());

  std::vector<std::uint64_t> all(frameIds[0]);
  all.insert(all.end(), frameIds[1].begin(), frameIds[1].end());
  std::sort(all.begin(), all.end());
  EXPECT_GE(all.size(), std::size_t{kFrames});
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a frame came twice";
  const std::string emptied =
      GenTLErrorLine(GenTL::GC_ERR_TIMEOUT, "EventGetData", "CEvent GetNewBufferData");
  for (const std::string& line : Bodies()) {
    EXPECT_TRUE(line == emptied || line == NoBufferLine(0)) << line;
  }
}

}  // namespace
}  // namespace kdga_test

// The host's acquisition loop end to end over the simulated producer: many frames through a
// few buffers with every frame's pattern checked, a stopped and restarted acquisition, and a
// new-buffer event unregistered part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace {

using kdga_test::DeviceTreeTest;
using kdga_test::GenTLErrorLine;
using kdga_test::Lines;
using kdga_test::OpenUpTo;
using KdGenericDeviceAccess::BufferList;
using KdGenericDeviceAccess::CBuffer;
using KdGenericDeviceAccess::CDataStream;
using KdGenericDeviceAccess::CEvent;
using KdGenericDeviceAccess::CEventManager;

constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 8;
constexpr std::uint32_t kPayload = kWidth * kHeight;  // Mono8
constexpr int kBuffers = 4;

struct Frame {
  std::uint64_t id;
  bool incomplete;
};

class Acquisition : public DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8);
    stream_ = OpenTree(OpenUpTo::kStream).stream;
    ASSERT_NE(stream_, nullptr);
    ASSERT_EQ(stream_->GetPayloadSize(), kPayload);
    for (int i = 0; i < kBuffers; ++i) {
      buffers_.push_back(stream_->CreateBuffer(kPayload));
      ASSERT_NE(buffers_.back(), nullptr);
    }
    event_ = CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
    ASSERT_NE(event_, nullptr);
    for (const auto& buffer : buffers_) ASSERT_TRUE(buffer->Queue());
  }

  // The Overview's shutdown order; every step must succeed without a log line.
  void ShutDown() {
    EXPECT_TRUE(stream_->StopAcquisition());
    EXPECT_TRUE(stream_->DiscardAllBuffers());
    for (const auto& buffer : buffers_) EXPECT_TRUE(stream_->RevokeBuffer(buffer));
    CEventManager::UnregisterEvent(event_);
    EXPECT_TRUE(stream_->Close());
    EXPECT_TRUE(tree_.device->Close());
    EXPECT_TRUE(tree_.interface->Close());
    EXPECT_TRUE(tree_.system->Close());
  }

  // Takes `count` frames through GetFilledBuffer, checks each and queues it again.
  std::vector<Frame> TakeFrames(int count) {
    std::vector<Frame> frames;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (static_cast<int>(frames.size()) < count) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "only " << frames.size() << " of " << count << " frames arrived";
        break;
      }
      const std::shared_ptr<CBuffer> buffer = stream_->GetFilledBuffer(buffers_, event_);
      if (!buffer) {
        std::this_thread::yield();
        continue;
      }
      EXPECT_NE(std::find(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
      frames.push_back(Check(*buffer));
      EXPECT_TRUE(buffer->Queue());
    }
    return frames;
  }

  static Frame Check(CBuffer& buffer) {
    const Frame frame{buffer.GetFrameID(), buffer.IsIncomplete()};
    EXPECT_EQ(buffer.GetWidth(), kWidth);
    EXPECT_EQ(buffer.GetHeight(), kHeight);
    const std::uint64_t filled = buffer.GetSizeFilled();
    EXPECT_EQ(filled, frame.incomplete ? kPayload / 2 : kPayload);
    EXPECT_TRUE(kdsim::CheckPattern(buffer.GetMemoryPointer(), filled, frame.id, kWidth, kHeight,
                                    KDSIM_PIXEL_MONO8))
        << "frame " << frame.id;
    return frame;
  }

  static std::vector<std::uint64_t> IDsOf(const std::vector<Frame>& frames) {
    std::vector<std::uint64_t> ids;
    for (const auto& frame : frames) ids.push_back(frame.id);
    return ids;
  }

  static std::vector<std::uint64_t> Consecutive(std::uint64_t first, std::size_t count) {
    std::vector<std::uint64_t> ids(count);
    for (std::size_t i = 0; i < count; ++i) ids[i] = first + i;
    return ids;
  }

  std::shared_ptr<CDataStream> stream_;
  BufferList buffers_;
  std::shared_ptr<CEvent> event_;
};

TEST_F(Acquisition, ManyFramesThroughFewBuffers) {
  ASSERT_TRUE(stream_->StartAcquisition());
  std::vector<Frame> frames = TakeFrames(500);
  // One forced incomplete frame in the middle.
  ASSERT_EQ(sim_.ForceIncompleteFrame(), 0);
  const std::vector<Frame> more = TakeFrames(500);
  frames.insert(frames.end(), more.begin(), more.end());

  // At the highest rate the producer waits for a buffer rather than losing a frame.
  EXPECT_EQ(IDsOf(frames), Consecutive(1, 1000));
  EXPECT_EQ(
      std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.incomplete; }), 1);
  EXPECT_EQ(stream_->GetLostFrames(), 0u);
  EXPECT_GE(stream_->GetDeliveredBuffers(), 1000u);
  ShutDown();
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(Acquisition, StoppedAndRestarted) {
  ASSERT_TRUE(stream_->StartAcquisition());
  const std::vector<Frame> first = TakeFrames(100);
  ASSERT_TRUE(stream_->StopAcquisition());
  EXPECT_FALSE(stream_->GetIsGrabbing());
  // Frames delivered but not taken before the stop go back to the input pool, events and all.
  ASSERT_TRUE(stream_->FlushAllToInputQueue());
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  EXPECT_EQ(stream_->GetQueuedBuffers(), static_cast<std::uint64_t>(kBuffers));

  ASSERT_TRUE(stream_->StartAcquisition());
  const std::vector<Frame> second = TakeFrames(100);
  EXPECT_EQ(IDsOf(first), Consecutive(1, 100));
  // Frame IDs go on counting across the restart; the flushed frames leave a gap.
  ASSERT_FALSE(second.empty());
  EXPECT_GT(second.front().id, first.back().id);
  EXPECT_EQ(IDsOf(second), Consecutive(second.front().id, 100));
  ShutDown();
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(Acquisition, EventUnregisteredPartWay) {
  ASSERT_TRUE(stream_->StartAcquisition());
  const std::vector<Frame> before = TakeFrames(50);
  CEventManager::UnregisterEvent(event_);
  EXPECT_TRUE(log_->Lines().empty());

  // The old event's handle is stale now: the lookup finds nothing and takes nothing.
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(Bodies()[0].rfind("Error '", 0), 0u);
  EXPECT_NE(Bodies()[0].find("'EventGetInfo' in 'CEvent GetInfo'"), std::string::npos);
  EXPECT_EQ(event_->EventType(), GenTL::EVENT_NEW_BUFFER);
  log_->Clear();

  // A new registration takes over the frames waiting in the output queue.
  event_ = CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event_, nullptr);
  const std::vector<Frame> after = TakeFrames(50);
  std::vector<Frame> all = before;
  all.insert(all.end(), after.begin(), after.end());
  EXPECT_EQ(IDsOf(all), Consecutive(1, 100));
  ShutDown();
  EXPECT_TRUE(log_->Lines().empty());
}

}  // namespace

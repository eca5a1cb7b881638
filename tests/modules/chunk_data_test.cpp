// Chunk data end to end over the simulated camera: the chunk features read the values of the
// frame whose buffer is attached, the chunk list is read again only for a new layout, and
// nothing of a buffer is read once it has gone back to the producer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "device_fixture.h"

namespace {

using kdga_test::CaughtFailureLine;
using kdga_test::DeviceTreeTest;
using kdga_test::Lines;
using kdga_test::MissingEntryPointLine;
using kdga_test::OpenUpTo;
using KdGenericDeviceAccess::BufferList;
using KdGenericDeviceAccess::CBuffer;
using KdGenericDeviceAccess::CEvent;
using KdGenericDeviceAccess::CEventManager;
using KdGenericDeviceAccess::CFeature;
using KdGenericDeviceAccess::CFeatureMap;

// The frame is kept tiny, 32 x 8 = 256 bytes at one byte a pixel, so hundreds of frames can be
// checked quickly.
constexpr std::uint32_t kWidth = 32;
constexpr std::uint32_t kHeight = 8;
constexpr std::uint32_t kImage = kWidth * kHeight;  // Mono8
constexpr std::uint32_t kTrailer = KDSIM_CHUNK_TRAILER_SIZE;
// The payload with every chunk on: the image and three chunks of 8 bytes, each followed by its own
// trailer, which makes 256 + 24 bytes plus four trailers. Turning one of the small chunks off
// takes 8 + kTrailer away.
constexpr std::uint32_t kAllChunks = kImage + kTrailer + 3 * (8 + kTrailer);
// 1234.5 has an exact binary form, so the value read back from a chunk can be compared with plain
// equality.
constexpr double kExposure = 1234.5;

// Open has to run first in each test: Feature and ChunksAvailable look names up in map_, and
// NextFrame needs buffers_ and event_. A test then takes a frame, attaches it to the map, reads
// the features and queues the buffer again.
class ChunkData : public DeviceTreeTest {
 protected:
  // Opens the tree of `producer`, sets the exposure and (optionally) chunk mode, and queues a
  // few buffers large enough for every chunk.
  void Open(bool chunkMode, const std::string& producer = KDSIM_PRODUCER_PATH) {
    if (producer != KDSIM_PRODUCER_PATH) UseVariant(producer);
    const kdsim::Control camera(producer);
    // The geometry is set before the tree opens, so that the payload size checked below is built
    // on kImage.
    camera.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8);
    OpenTree(OpenUpTo::kStream, producer);
    ASSERT_NE(tree_.stream, nullptr);
    map_ = tree_.device->RemoteFeatureMap();
    ASSERT_NE(map_, nullptr);
    ASSERT_TRUE(Feature("ExposureTime")->SetFloatValue(kExposure));
    ASSERT_TRUE(Feature("ChunkModeActive")->SetBooleanValue(chunkMode));
    EXPECT_EQ(tree_.stream->GetPayloadSize(), chunkMode ? kAllChunks : kImage);
    // The buffers have room for all chunks in both modes. With chunk mode off, a filled size of
    // kImage therefore shows what was written, not what was allocated.
    for (int i = 0; i < 3; ++i) buffers_.push_back(tree_.stream->CreateBuffer(kAllChunks));
    event_ = CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
    ASSERT_NE(event_, nullptr);
    for (const auto& buffer : buffers_) ASSERT_TRUE(buffer->Queue());
    ASSERT_TRUE(tree_.stream->StartAcquisition());
    // Lines logged during setup are dropped, so a later check for an empty log covers only the
    // test's own steps.
    log_->Clear();
  }

  void TearDown() override {
    // The event is released before the base class takes the tree down. It is null when a test has
    // unregistered it already or Open ended early.
    if (event_) CEventManager::UnregisterEvent(event_);
    event_.reset();
    DeviceTreeTest::TearDown();
  }

  std::shared_ptr<CFeature> Feature(const std::string& name) {
    auto feature = map_->Find(name);
    EXPECT_NE(feature, nullptr) << name;
    return feature;
  }

  // Polls until GetFilledBuffer hands over a buffer; a null from it only means to try again. After
  // 20 seconds the failure is recorded here and null is returned, so one lost frame cannot hang
  // the test.
  std::shared_ptr<CBuffer> NextFrame() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto buffer = tree_.stream->GetFilledBuffer(buffers_, event_)) return buffer;
      std::this_thread::yield();
    }
    ADD_FAILURE() << "no frame arrived";
    return nullptr;
  }

  // True as soon as one of the three features can be read, so a false result proves that all three
  // are gone.
  bool ChunksAvailable() {
    return Feature("ChunkTimestamp")->IsAvailable() ||
           Feature("ChunkExposureTime")->IsAvailable() || Feature("ChunkFrameID")->IsAvailable();
  }

  // Held separately from tree_, so the features can still be asked after the modules have been
  // closed.
  std::shared_ptr<CFeatureMap> map_;
  BufferList buffers_;
  std::shared_ptr<CEvent> event_;
};

TEST_F(ChunkData, ValuesMatchTheirFrameOverManyFrames) {
  Open(true);
  ASSERT_FALSE(ChunksAvailable());  // nothing attached yet
  // 300 frames pass through three buffers, so at least one buffer is refilled 100 times and a
  // value kept from an earlier fill would show up.
  for (int frame = 0; frame < 300; ++frame) {
    const auto buffer = NextFrame();
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(map_->AttachChunkData(buffer));
    const std::uint64_t id = buffer->GetFrameID();
    EXPECT_EQ(static_cast<std::uint64_t>(Feature("ChunkFrameID")->GetIntegerValue()), id);
    EXPECT_EQ(static_cast<std::uint64_t>(Feature("ChunkTimestamp")->GetIntegerValue()),
              buffer->GetTimeStamp());
    EXPECT_EQ(Feature("ChunkExposureTime")->GetFloatValue(), kExposure);
    EXPECT_EQ(buffer->GetSizeFilled(), kAllChunks);
    // The pattern depends on the frame ID, so the image is proved to belong to the same frame as
    // its chunks.
    EXPECT_TRUE(kdsim::CheckPattern(buffer->GetMemoryPointer(), kImage, id, kWidth, kHeight,
                                    KDSIM_PIXEL_MONO8));
    ASSERT_TRUE(buffer->Queue());
    // The producer may refill the buffer now: its chunks are gone from the map.
    EXPECT_FALSE(ChunksAvailable()) << "frame " << id;
  }
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ChunkData, AnotherThreadReadsOnlyFramesStillHeld) {
  Open(true);
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> held{0};  // frame ID of the buffer attached now, 0: none
  std::atomic<int> wrong{0};
  // The reader races with attach and queue on purpose. A value of 0 is accepted, as the chunk may
  // go between check and read. Otherwise one frame of slack is allowed on each side: with held at
  // 5 throughout, 4 and 6 pass while 3 and 7 are counted as wrong.
  std::thread reader([&] {
    const auto frameId = Feature("ChunkFrameID");
    while (!stop) {
      // Between the check and the read the main thread may move on: only a value of a frame
      // that was never attached would be wrong.
      if (!frameId->IsAvailable()) continue;
      const std::uint64_t before = held;
      const auto value = static_cast<std::uint64_t>(frameId->GetIntegerValue());
      if (value != 0 && (value + 1 < before || value > held + 1)) ++wrong;
    }
  });
  for (int frame = 0; frame < 200; ++frame) {
    const auto buffer = NextFrame();
    ASSERT_NE(buffer, nullptr);
    // Stored before the attach, so the reader cannot meet a frame newer than the ID it compares
    // with.
    held = buffer->GetFrameID();
    ASSERT_TRUE(map_->AttachChunkData(buffer));
    ASSERT_TRUE(buffer->Queue());
  }
  stop = true;
  reader.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(ChunkData, ListReadAgainOnlyForANewLayout) {
  Open(true);
  for (int frame = 0; frame < 20; ++frame) {
    const auto buffer = NextFrame();
    ASSERT_TRUE(map_->AttachChunkData(buffer));
    ASSERT_TRUE(buffer->Queue());
  }
  // Size query and list for the first frame only.
  EXPECT_EQ(sim_.CallCount("DSGetBufferChunkData"), 2u);

  // ChunkEnable acts on the chunk that ChunkSelector names, so the selector is set first.
  // Acquisition keeps running, and frames of the old layout may still arrive.
  ASSERT_TRUE(Feature("ChunkSelector")->SetEnumerationValue("ExposureTime"));
  ASSERT_TRUE(Feature("ChunkEnable")->SetBooleanValue(false));
  bool sawNewLayout = false;
  for (int frame = 0; frame < 20; ++frame) {
    const auto buffer = NextFrame();
    ASSERT_TRUE(map_->AttachChunkData(buffer));
    // The missing exposure chunk marks a frame of the new layout. The frame ID must still be right
    // there, although the chunk list has changed.
    if (!Feature("ChunkExposureTime")->IsAvailable()) {
      sawNewLayout = true;
      EXPECT_EQ(static_cast<std::uint64_t>(Feature("ChunkFrameID")->GetIntegerValue()),
                buffer->GetFrameID());
      EXPECT_EQ(buffer->GetSizeFilled(), kAllChunks - 8 - kTrailer);
    }
    ASSERT_TRUE(buffer->Queue());
  }
  // Without this check the loop would also pass if no frame of the new layout had come. That
  // layout costs one more size query and list, 2 + 2 = 4 calls.
  EXPECT_TRUE(sawNewLayout);
  // At most the frames already started before the change had the old layout.
  EXPECT_EQ(sim_.CallCount("DSGetBufferChunkData"), 4u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ChunkData, GoneWithEveryWayTheBufferReturnsToTheProducer) {
  Open(true);
  auto buffer = NextFrame();
  ASSERT_TRUE(map_->AttachChunkData(buffer));
  // Detaching leaves the buffer with the host, which is why the same buffer can be attached again
  // below.
  map_->DetachChunkData();
  EXPECT_FALSE(ChunksAvailable());

  ASSERT_TRUE(map_->AttachChunkData(buffer));
  ASSERT_TRUE(tree_.stream->StopAcquisition());
  // This hands the held buffer back without a call to its own Queue, and the attached chunks must
  // go all the same.
  ASSERT_TRUE(tree_.stream->FlushAllToInputQueue());
  EXPECT_FALSE(ChunksAvailable());

  // The flush put all buffers into the input pool, so frames arrive again without queuing any.
  ASSERT_TRUE(tree_.stream->StartAcquisition());
  buffer = NextFrame();
  ASSERT_TRUE(map_->AttachChunkData(buffer));
  ASSERT_TRUE(tree_.stream->StopAcquisition());
  // The producer refuses to revoke a buffer that is still queued, so the queues are emptied first.
  ASSERT_TRUE(tree_.stream->DiscardAllBuffers());
  ASSERT_TRUE(tree_.stream->RevokeBuffer(buffer));
  EXPECT_FALSE(ChunksAvailable());
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ChunkData, GoneWhenAModuleAboveTheBufferCloses) {
  struct Case {
    const char* module;
    std::function<bool(kdga_test::ModuleTree&)> close;
  };
  const Case cases[] = {
      {"stream", [](kdga_test::ModuleTree& t) { return t.stream->Close(); }},
      {"device", [](kdga_test::ModuleTree& t) { return t.device->Close(); }},
      {"interface", [](kdga_test::ModuleTree& t) { return t.interface->Close(); }},
      {"system", [](kdga_test::ModuleTree& t) { return t.system->Close(); }},
  };
  // Each round builds a whole new tree, because the close under test ends the previous one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    Open(true);
    const auto buffer = NextFrame();
    ASSERT_TRUE(map_->AttachChunkData(buffer));
    ASSERT_TRUE(c.close(tree_));
    // The producer has freed the buffer: reading the features must not touch its memory.
    EXPECT_FALSE(ChunksAvailable());
    CEventManager::UnregisterEvent(event_);
    event_.reset();
    // Open appends to buffers_, so the buffers of the closed stream must be removed before the
    // next round.
    buffers_.clear();
    tree_ = {};
  }
}

TEST_F(ChunkData, ChunkModeOffAttachesNothing) {
  Open(false);
  const auto buffer = NextFrame();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSizeFilled(), kImage);
  // A frame without chunks is a normal case: the attach returns false, logs nothing and does not
  // ask the producer for a chunk list.
  EXPECT_FALSE(map_->AttachChunkData(buffer));
  EXPECT_FALSE(ChunksAvailable());
  EXPECT_EQ(sim_.CallCount("DSGetBufferChunkData"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ChunkData, MissingEntryPointOrBufferIsACaughtFailure) {
  Open(true, KDSIM_PRODUCER_WITHOUT_DSGetBufferChunkData_PATH);
  const auto buffer = NextFrame();
  ASSERT_NE(buffer, nullptr);
  EXPECT_FALSE(map_->AttachChunkData(buffer));
  EXPECT_FALSE(ChunksAvailable());
  // Both failures return false, but each leaves its own log line: first the missing entry point,
  // then the null buffer.
  EXPECT_FALSE(map_->AttachChunkData(nullptr));
  EXPECT_EQ(Bodies(), (Lines{MissingEntryPointLine("DSGetBufferChunkData"),
                             CaughtFailureLine("CFeatureMap AttachChunkData", "no buffer given")}));
}

}  // namespace

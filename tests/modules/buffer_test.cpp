// CBuffer over the simulated producer: a whole buffer life with the pattern checked at the
// memory pointer, each getter's info command and failure context, custom information (also
// when the producer answers with more than the buffer holds), queueing, the variant without
// DSGetBufferInfo, and buffers that outlive their stream or system.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::CaughtFailureLine;
using kdga_test::DeviceTreeTest;
using kdga_test::GenTLErrorLine;
using kdga_test::Lines;
using kdga_test::MissingEntryPointLine;
using kdga_test::OpenUpTo;
using KdGenericDeviceAccess::CBuffer;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;
constexpr std::uint32_t kPayload = kWidth * kHeight * 2;  // Mono16

class BufferTest : public DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    sim_.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO16);
    stream_ = OpenTree(OpenUpTo::kStream).stream;
    ASSERT_NE(stream_, nullptr);
    buffer_ = stream_->CreateBuffer(kPayload);
    ASSERT_NE(buffer_, nullptr);
  }

  // Queues the buffer and acquires exactly one frame into it.
  void AcquireOneFrame() {
    ASSERT_TRUE(buffer_->Queue());
    ASSERT_TRUE(stream_->StartAcquisition());
    ASSERT_TRUE(Eventually([&] { return stream_->GetAwaitingDeliveryBuffers() == 1; }));
    ASSERT_TRUE(stream_->StopAcquisition());
    std::vector<void*> output;
    sim_.StreamQueue(KDSIM_QUEUE_OUTPUT, output);
    ASSERT_EQ(output, std::vector<void*>{InternalAccess::Handle(*buffer_)});
  }

  std::shared_ptr<KdGenericDeviceAccess::CDataStream> stream_;
  std::shared_ptr<CBuffer> buffer_;
};

TEST_F(BufferTest, WholeLifeOverTheProducer) {
  EXPECT_FALSE(buffer_->IsQueued());
  EXPECT_EQ(buffer_->GetSize(), kPayload);
  EXPECT_EQ(buffer_->GetSizeFilled(), 0u);
  ASSERT_TRUE(buffer_->Queue());
  EXPECT_TRUE(buffer_->IsQueued());

  ASSERT_TRUE(stream_->StartAcquisition());
  ASSERT_TRUE(Eventually([&] { return stream_->GetAwaitingDeliveryBuffers() == 1; }));
  EXPECT_FALSE(buffer_->IsAcquiring());
  EXPECT_EQ(buffer_->GetWidth(), kWidth);
  EXPECT_EQ(buffer_->GetHeight(), kHeight);
  EXPECT_EQ(buffer_->GetXOffset(), 0u);
  EXPECT_EQ(buffer_->GetYOffset(), 0u);
  EXPECT_EQ(buffer_->GetSizeFilled(), kPayload);
  EXPECT_FALSE(buffer_->IsIncomplete());
  EXPECT_NE(buffer_->GetTimeStamp(), 0u);
  const std::uint64_t frameID = buffer_->GetFrameID();
  EXPECT_EQ(frameID, 1u);
  ASSERT_NE(buffer_->GetMemoryPointer(), nullptr);
  EXPECT_TRUE(kdsim::CheckPattern(buffer_->GetMemoryPointer(), kPayload, frameID, kWidth, kHeight,
                                  KDSIM_PIXEL_MONO16));

  ASSERT_TRUE(stream_->StopAcquisition());
  ASSERT_TRUE(stream_->DiscardAllBuffers());
  EXPECT_FALSE(buffer_->IsQueued());
  EXPECT_TRUE(stream_->RevokeBuffer(buffer_));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(BufferTest, IncompleteFrameIsReported) {
  sim_.ForceIncompleteFrame();
  AcquireOneFrame();
  EXPECT_TRUE(buffer_->IsIncomplete());
  EXPECT_EQ(buffer_->GetSizeFilled(), kPayload / 2);
  EXPECT_TRUE(kdsim::CheckPattern(buffer_->GetMemoryPointer(), kPayload / 2, buffer_->GetFrameID(),
                                  kWidth, kHeight, KDSIM_PIXEL_MONO16));
}

using Getter = std::function<std::uint64_t(CBuffer&)>;

struct GetterCase {
  const char* name;
  std::int32_t command;
  const char* callContext;  // of the GenTL error report
  Getter get;
};

std::vector<GetterCase> GetterCases() {
  auto number = [](std::uint64_t (CBuffer::*getter)()) {
    return Getter([getter](CBuffer& buffer) { return (buffer.*getter)(); });
  };
  auto flag = [](bool (CBuffer::*getter)()) {
    return Getter([getter](CBuffer& buffer) { return (buffer.*getter)() ? 1u : 0u; });
  };
  return {
      {"GetMemoryPointer", GenTL::BUFFER_INFO_BASE, "CBuffer DSGetBufferInfo",
       [](CBuffer& buffer) { return reinterpret_cast<std::uintptr_t>(buffer.GetMemoryPointer()); }},
      {"GetSize", GenTL::BUFFER_INFO_SIZE, "CBuffer GetSize", number(&CBuffer::GetSize)},
      {"GetTimeStamp", GenTL::BUFFER_INFO_TIMESTAMP, "CBuffer DSGetBufferInfo",
       number(&CBuffer::GetTimeStamp)},
      {"IsQueued", GenTL::BUFFER_INFO_IS_QUEUED, "CBuffer IsQueued", flag(&CBuffer::IsQueued)},
      {"IsAcquiring", GenTL::BUFFER_INFO_IS_ACQUIRING, "CBuffer IsAcquiring",
       flag(&CBuffer::IsAcquiring)},
      {"IsIncomplete", GenTL::BUFFER_INFO_IS_INCOMPLETE, "CBuffer IsIncomplete",
       flag(&CBuffer::IsIncomplete)},
      {"GetSizeFilled", GenTL::BUFFER_INFO_SIZE_FILLED, "CBuffer GetSizeFilled",
       number(&CBuffer::GetSizeFilled)},
      {"GetWidth", GenTL::BUFFER_INFO_WIDTH, "CBuffer GetWidth", number(&CBuffer::GetWidth)},
      {"GetHeight", GenTL::BUFFER_INFO_HEIGHT, "CBuffer GetHeight", number(&CBuffer::GetHeight)},
      {"GetXOffset", GenTL::BUFFER_INFO_XOFFSET, "CBuffer GetXOffset",
       number(&CBuffer::GetXOffset)},
      {"GetYOffset", GenTL::BUFFER_INFO_YOFFSET, "CBuffer GetYOffset",
       number(&CBuffer::GetYOffset)},
      {"GetFrameID", GenTL::BUFFER_INFO_FRAMEID, "CBuffer GetFrameID",
       number(&CBuffer::GetFrameID)},
  };
}

TEST_F(BufferTest, EachGetterAsksItsCommandWithoutLookingItUp) {
  AcquireOneFrame();
  const std::uint64_t lookupsBefore = sim_.CallCount("DSGetBufferInfo");
  for (const auto& c : GetterCases()) {
    SCOPED_TRACE(c.name);
    c.get(*buffer_);
    EXPECT_EQ(sim_.LastCallArg("DSGetBufferInfo", 0), static_cast<std::uint64_t>(c.command));
  }
  EXPECT_EQ(sim_.CallCount("DSGetBufferInfo"), lookupsBefore + GetterCases().size());
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(BufferTest, FailedGettersGiveTheirNeutralResultAndContext) {
  AcquireOneFrame();
  sim_.InjectResult("DSGetBufferInfo", GenTL::GC_ERR_INVALID_PARAMETER);
  for (const auto& c : GetterCases()) {
    SCOPED_TRACE(c.name);
    log_->Clear();
    EXPECT_EQ(c.get(*buffer_), 0u);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1009, "DSGetBufferInfo", c.callContext)});
  }
}

TEST_F(BufferTest, AfterTheStreamClosesEveryCallHandsTheProducerTheZeroHandle) {
  ASSERT_TRUE(stream_->Close());
  EXPECT_EQ(buffer_->GetHeight(), 0u);
  EXPECT_FALSE(buffer_->Queue());
  EXPECT_EQ(Bodies(), (Lines{GenTLErrorLine(-1006, "DSGetBufferInfo", "CBuffer GetHeight"),
                             GenTLErrorLine(-1006, "DSQueueBuffer", "CBuffer Queue")}));
}

TEST_F(BufferTest, QueueTwiceAndQueueAfterRevoke) {
  EXPECT_TRUE(buffer_->Queue());
  EXPECT_FALSE(buffer_->Queue());  // already in the input pool
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1022, "DSQueueBuffer", "CBuffer Queue")});
  ASSERT_TRUE(stream_->DiscardAllBuffers());
  ASSERT_TRUE(stream_->RevokeBuffer(buffer_));
  log_->Clear();
  EXPECT_FALSE(buffer_->Queue());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DSQueueBuffer", "CBuffer Queue")});
  log_->Clear();
  EXPECT_EQ(buffer_->GetSize(), 0u);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DSGetBufferInfo", "CBuffer GetSize")});
}

TEST_F(BufferTest, CustomInformation) {
  const Bytes kdsim = {'K', 'd', 'S', 'i', 'm', 0};
  EXPECT_EQ(buffer_->GetCustomInfoSize(GenTL::BUFFER_INFO_CUSTOM_ID), kdsim.size());
  EXPECT_EQ(buffer_->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, 6), kdsim);
  EXPECT_EQ(buffer_->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, 16), kdsim);
  // Standard commands are reachable the same way: the buffer size as a size_t.
  const auto size = buffer_->GetCustomInfoData(GenTL::BUFFER_INFO_SIZE, sizeof(std::size_t));
  ASSERT_TRUE(size.has_value());
  std::size_t value = 0;
  std::memcpy(&value, size->data(), sizeof value);
  EXPECT_EQ(value, kPayload);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(BufferTest, CustomDataNeverLongerThanTheBufferAsked) {
  const Bytes twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  sim_.SetBufferCustomInfo(1001, twelve.data(), twelve.size());
  // Size 0: the producer sees a null buffer and answers with the item's size, 12.
  EXPECT_EQ(buffer_->GetCustomInfoData(1001, 0), Bytes{});
  EXPECT_TRUE(log_->Lines().empty());
  // Too small: the producer refuses.
  EXPECT_EQ(buffer_->GetCustomInfoData(1001, 4), std::nullopt);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1016, "DSGetBufferInfo", "CBuffer GetCustomInfoData")});
}

TEST_F(BufferTest, CustomInformationFailures) {
  EXPECT_EQ(buffer_->GetCustomInfoSize(1234), 0u);
  EXPECT_EQ(buffer_->GetCustomInfoData(1234, 8), std::nullopt);
  EXPECT_EQ(Bodies(),
            (Lines{GenTLErrorLine(-1009, "DSGetBufferInfo", "CBuffer GetCustomInfoSize"),
                   GenTLErrorLine(-1009, "DSGetBufferInfo", "CBuffer GetCustomInfoData")}));
  log_->Clear();
  const std::uint64_t calls = sim_.CallCount("DSGetBufferInfo");
  EXPECT_EQ(buffer_->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, -1), std::nullopt);
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(Bodies()[0].rfind("Exception in 'CBuffer GetCustomInfoData', error is '", 0), 0u);
  EXPECT_EQ(sim_.CallCount("DSGetBufferInfo"), calls);
}

TEST_F(BufferTest, WithoutBufferInfoOneLineAtCreationThenSilentGetters) {
  const auto& variant = UseVariant(KDSIM_PRODUCER_WITHOUT_DSGetBufferInfo_PATH);
  const auto stream =
      OpenTree(OpenUpTo::kStream, KDSIM_PRODUCER_WITHOUT_DSGetBufferInfo_PATH).stream;
  ASSERT_NE(stream, nullptr);
  const auto buffer = stream->CreateBuffer(kPayload);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("DSGetBufferInfo")});
  log_->Clear();
  for (const auto& c : GetterCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.get(*buffer), 0u);
  }
  EXPECT_EQ(buffer->GetCustomInfoSize(GenTL::BUFFER_INFO_CUSTOM_ID), 0u);
  EXPECT_EQ(buffer->GetCustomInfoData(GenTL::BUFFER_INFO_CUSTOM_ID, 6), std::nullopt);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_TRUE(buffer->Queue());
  EXPECT_EQ(variant.StreamState().inputPool, 1u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(BufferTest, OutlivesItsSystemWithoutCallingIntoAFreedLibrary) {
  AcquireOneFrame();
  tree_ = {};  // the host drops everything but the buffer: the system closes its producer
  stream_.reset();
  // The buffer's own share keeps the producer loaded: its cached entry point still answers
  // (the stream is closed now), and Queue finds no library through the parent chain.
  EXPECT_EQ(buffer_->GetWidth(), 0u);
  EXPECT_FALSE(buffer_->Queue());
  const Lines lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Error '", 0), 0u);
  EXPECT_NE(lines[0].find("'DSGetBufferInfo' in 'CBuffer GetWidth'"), std::string::npos);
  EXPECT_EQ(lines[1], MissingEntryPointLine("DSQueueBuffer"));
}

TEST_F(BufferTest, QueueGoesThroughTheLibraryTheSystemHoldsNow) {
  // Opening the system again loads the producer again: the system now holds a share other
  // than the one the buffer keeps, and Queue takes the system's.
  tree_.system->Open();
  log_->Clear();
  EXPECT_TRUE(buffer_->Queue());
  EXPECT_TRUE(Bodies().empty());
}

}  // namespace

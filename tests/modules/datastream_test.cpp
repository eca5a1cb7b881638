// CDataStream over the simulated producer: open and close, buffer announcement and revocation,
// the five queue operations checked against the producer's queues, acquisition arguments, the
// info getters, and every operation on a stream that was never opened.
#include <gtest/gtest.h>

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
using kdga_test::NoFeaturesLine;
using kdga_test::OpenUpTo;
using kdga_test::WithoutNotices;
using KdGenericDeviceAccess::BufferList;
using KdGenericDeviceAccess::CDataStream;

// 307200 bytes. It is 64 bits wide like the stream's counters, and is cast where CreateBuffer
// takes 32 bits.
constexpr std::uint64_t kPayload = 640 * 480;  // the default camera, Mono8

// Each test starts with an open stream of the default producer. Tests that need a producer lacking
// an entry point switch to it and open a second tree themselves.
class DataStreamTest : public DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    stream_ = OpenTree(OpenUpTo::kStream).stream;
    ASSERT_NE(stream_, nullptr);
  }

  // The buffers are announced but not queued, so each test decides which of them enter the input
  // pool.
  BufferList Announce(int count) {
    BufferList buffers;
    for (int i = 0; i < count; ++i) {
      buffers.push_back(stream_->CreateBuffer(static_cast<std::uint32_t>(kPayload)));
      EXPECT_NE(buffers.back(), nullptr);
    }
    return buffers;
  }

  // Keeps the first stream object alive even when the device is opened again and lists new ones.
  std::shared_ptr<CDataStream> stream_;
};

TEST_F(DataStreamTest, OpenUsesTheDeviceHandleAndTheStreamID) {
  EXPECT_EQ(sim_.LastCallText("DevOpenDataStream"), "SimStream0");
  EXPECT_EQ(stream_->GetID(), "SimStream0");
  EXPECT_NE(stream_->FeatureMap(), nullptr);
  EXPECT_NO_THROW(sim_.StreamState("SimStream0"));
}

TEST_F(DataStreamTest, RefusedOpenStoresNothing) {
  // Holding the old object keeps its address in use, so the comparison below cannot be misled by a
  // new stream allocated at the same place.
  const auto other = tree_.device->Datastreams().front();
  ASSERT_TRUE(stream_->Close());
  // A fresh device open gives fresh stream objects that were never opened.
  std::int32_t error = -1;
  ASSERT_TRUE(tree_.device->Close());
  ASSERT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  const auto stream = tree_.device->Datastreams().front();
  ASSERT_NE(stream, other);
  // The refusal is injected only now, after the fixture's own stream has been opened normally.
  sim_.InjectResult("DevOpenDataStream", GenTL::GC_ERR_RESOURCE_IN_USE, 0, 1);
  log_->Clear();
  EXPECT_FALSE(stream->Open());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1004, "DevOpenDataStream", "CDataStream Open")});
  EXPECT_EQ(stream->FeatureMap(), nullptr);
  log_->Clear();
  EXPECT_FALSE(stream->Close());  // the handle stayed 0
  // Close does not check the handle itself. It passes 0 on, and the producer answers -1006, the
  // GenTL code for an invalid handle.
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DSClose", "CDataStream Close")});
}

TEST_F(DataStreamTest, CloseAndReopenGiveANewFeatureMapAndKeepTheOld) {
  const auto firstMap = stream_->FeatureMap();
  EXPECT_TRUE(stream_->Close());
  // Closing leaves the map in place; only the next successful Open replaces it. A host that still
  // holds the old map keeps a usable list of the same length.
  EXPECT_EQ(stream_->FeatureMap(), firstMap);
  EXPECT_TRUE(stream_->Open());
  EXPECT_NE(stream_->FeatureMap(), firstMap);
  EXPECT_EQ(firstMap->Features().size(), stream_->FeatureMap()->Features().size());
  EXPECT_TRUE(stream_->Close());
  EXPECT_FALSE(stream_->Close());
  // Opening may log notices, which are filtered out here. What remains is the second Close, which
  // the producer refused.
  EXPECT_EQ(WithoutNotices(Bodies()), Lines{GenTLErrorLine(-1006, "DSClose", "CDataStream Close")});
}

TEST_F(DataStreamTest, WithoutDescriptionTheNoticeNamesDataStream) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
  // The tree is opened only as far as the device, so the test makes the stream's Open call itself
  // and sees its result.
  const auto stream = OpenTree(OpenUpTo::kDevice, KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH)
                          .device->Datastreams()
                          .front();
  EXPECT_TRUE(stream->Open());
  const Lines lines = Bodies();
  ASSERT_FALSE(lines.empty());
  // Other modules may have logged lines while the tree opened. The stream opened last, so its
  // notice must be the last line, and the count shows that it was written once.
  EXPECT_EQ(lines.back(), NoFeaturesLine("DataStream"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), NoFeaturesLine("DataStream")), 1);
}

TEST_F(DataStreamTest, CreateBufferAnnouncesThePayloadSize) {
  const auto buffer = stream_->CreateBuffer(static_cast<std::uint32_t>(kPayload));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(sim_.LastCallArg("DSAllocAndAnnounceBuffer", 0), kPayload);
  std::vector<void*> announced;
  ASSERT_EQ(sim_.StreamQueue(KDSIM_QUEUE_ANNOUNCED, announced), 0);
  // The producer's list of announced buffers must hold exactly one entry, the handle kept inside
  // the CBuffer.
  EXPECT_EQ(announced, std::vector<void*>{InternalAccess::Handle(*buffer)});
  EXPECT_EQ(buffer->GetSize(), kPayload);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DataStreamTest, CreateBufferOfZeroBytesLetsTheProducerDecide) {
  // Zero is not refused by the library: the call reaches the producer with size 0, and its error
  // turns into a null buffer.
  EXPECT_EQ(stream_->CreateBuffer(0), nullptr);
  EXPECT_EQ(sim_.LastCallArg("DSAllocAndAnnounceBuffer", 0), 0u);
  EXPECT_EQ(Bodies(),
            Lines{GenTLErrorLine(-1009, "DSAllocAndAnnounceBuffer", "CDataStream CreateBuffer")});
}

TEST_F(DataStreamTest, RevokeOnceThenTheStaleHandleIsRejected) {
  const auto buffer = stream_->CreateBuffer(static_cast<std::uint32_t>(kPayload));
  ASSERT_NE(buffer, nullptr);
  void* const handle = InternalAccess::Handle(*buffer);
  EXPECT_TRUE(stream_->RevokeBuffer(buffer));
  // A revoked CBuffer keeps its handle. The second revoke therefore reaches the producer with a
  // stale handle and gets -1006, instead of being stopped earlier.
  EXPECT_EQ(InternalAccess::Handle(*buffer), handle);
  EXPECT_EQ(stream_->GetAnnouncedBuffers(), 0u);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_FALSE(stream_->RevokeBuffer(buffer));
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DSRevokeBuffer", "CDataStream RevokeBuffer")});
}

TEST_F(DataStreamTest, RevokeOfAQueuedBufferIsRefusedByTheProducer) {
  const auto buffer = stream_->CreateBuffer(static_cast<std::uint32_t>(kPayload));
  ASSERT_TRUE(buffer->Queue());
  EXPECT_FALSE(stream_->RevokeBuffer(buffer));
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1022, "DSRevokeBuffer", "CDataStream RevokeBuffer")});
  // Discarding takes the buffer out of the input pool, after which the same revoke succeeds.
  EXPECT_TRUE(stream_->DiscardAllBuffers());
  EXPECT_TRUE(stream_->RevokeBuffer(buffer));
}

TEST_F(DataStreamTest, RevokeWithoutABufferIsACaughtFailure) {
  EXPECT_FALSE(stream_->RevokeBuffer(nullptr));
  EXPECT_EQ(Bodies(), Lines{CaughtFailureLine("CDataStream RevokeBuffer", "no buffer given")});
  // The null is caught before the producer is called, unlike the stale handle, which the producer
  // itself has to refuse.
  EXPECT_EQ(sim_.CallCount("DSRevokeBuffer"), 0u);
}

TEST_F(DataStreamTest, AcquisitionStartsUntilStoppedWithDefaultFlags) {
  Announce(1).front()->Queue();
  ASSERT_TRUE(stream_->StartAcquisition());
  // The recorded arguments are flags 0 and a frame count with all 64 bits set, which in GenTL
  // means to run until stopped.
  EXPECT_EQ(sim_.LastCallArgs("DSStartAcquisition"),
            (std::vector<std::uint64_t>{0, 0xFFFFFFFFFFFFFFFFull}));
  EXPECT_TRUE(stream_->GetIsGrabbing());
  // A second start is refused with -1004, the code of GC_ERR_RESOURCE_IN_USE. The running
  // acquisition is not affected, as the stop below still succeeds.
  EXPECT_FALSE(stream_->StartAcquisition());
  EXPECT_EQ(Bodies(),
            Lines{GenTLErrorLine(-1004, "DSStartAcquisition", "CDataStream StartAcquisition")});
  log_->Clear();
  ASSERT_TRUE(stream_->StopAcquisition());
  EXPECT_EQ(sim_.LastCallArgs("DSStopAcquisition"), std::vector<std::uint64_t>{0});
  EXPECT_FALSE(stream_->GetIsGrabbing());
  // Stopping twice is an error too: with nothing running the producer answers -1001, and the
  // method returns false.
  EXPECT_FALSE(stream_->StopAcquisition());
  EXPECT_EQ(Bodies(),
            Lines{GenTLErrorLine(-1001, "DSStopAcquisition", "CDataStream StopAcquisition")});
}

// One snapshot of where the buffers are, so a case can compare all three numbers in a single
// check.
struct QueueCounts {
  std::uint64_t input;
  std::uint64_t output;
  std::uint64_t unqueued;
  bool operator==(const QueueCounts& other) const {
    return input == other.input && output == other.output && unqueued == other.unqueued;
  }
};

// Lets the test framework print both snapshots when they differ, in place of raw bytes.
std::ostream& operator<<(std::ostream& out, const QueueCounts& counts) {
  return out << "{input " << counts.input << ", output " << counts.output << ", unqueued "
             << counts.unqueued << "}";
}

TEST_F(DataStreamTest, EachQueueOperationMovesWhatItNames) {
  // Start: four buffers, two of them in the input pool; "output" first moves them on.
  struct Case {
    const char* name;
    bool (CDataStream::*operation)();
    std::int32_t queueOperation;
    bool startWithOutput;  // input pool moved to the output queue, the other two queued
    QueueCounts expected;
  };
  // Written as input, output and unqueued, the plain start is {2, 0, 2} and the start with output
  // is {2, 2, 0}. Moving input to output turns the first into {0, 2, 2}, and discarding the output
  // turns the second into {2, 0, 2}. Each row adds up to four, as no operation revokes a buffer.
  const Case cases[] = {
      {"FlushInputToOutputQueue",
       &CDataStream::FlushInputToOutputQueue,
       GenTL::ACQ_QUEUE_INPUT_TO_OUTPUT,
       false,
       {0, 2, 2}},
      {"DiscardOutputBuffers",
       &CDataStream::DiscardOutputBuffers,
       GenTL::ACQ_QUEUE_OUTPUT_DISCARD,
       true,
       {2, 0, 2}},
      {"FlushAllToInputQueue",
       &CDataStream::FlushAllToInputQueue,
       GenTL::ACQ_QUEUE_ALL_TO_INPUT,
       true,
       {4, 0, 0}},
      {"FlushUnqueuedToInputQueue",
       &CDataStream::FlushUnqueuedToInputQueue,
       GenTL::ACQ_QUEUE_UNQUEUED_TO_INPUT,
       false,
       {4, 0, 0}},
      {"DiscardAllBuffers",
       &CDataStream::DiscardAllBuffers,
       GenTL::ACQ_QUEUE_ALL_DISCARD,
       true,
       {0, 0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BufferList buffers = Announce(4);
    buffers[0]->Queue();
    buffers[1]->Queue();
    // The first two buffers go through the input pool to the output queue, then the other two take
    // their place: {0, 2, 2} becomes {2, 2, 0}.
    if (c.startWithOutput) {
      ASSERT_TRUE(stream_->FlushInputToOutputQueue());
      buffers[2]->Queue();
      buffers[3]->Queue();
    }
    // The setup may have called DSFlushQueue itself. With the log cleared, the argument checked
    // below can only come from the operation under test.
    sim_.ClearCallLog();
    // The shared pointer has no operator for member pointers, so the call goes through the raw
    // pointer.
    EXPECT_TRUE((stream_.get()->*c.operation)());
    EXPECT_EQ(sim_.LastCallArgs("DSFlushQueue"),
              std::vector<std::uint64_t>{static_cast<std::uint64_t>(c.queueOperation)});
    const KdSimStreamState state = sim_.StreamState("SimStream0");
    std::vector<void*> unqueued;
    sim_.StreamQueue(KDSIM_QUEUE_UNQUEUED, unqueued, "SimStream0");
    EXPECT_EQ((QueueCounts{state.inputPool, state.outputQueue, unqueued.size()}), c.expected);
    // The stream's own counters tell the same.
    EXPECT_EQ(stream_->GetQueuedBuffers(), c.expected.input);
    EXPECT_EQ(stream_->GetAwaitingDeliveryBuffers(), c.expected.output);
    EXPECT_EQ(stream_->GetAnnouncedBuffers(), 4u);
    EXPECT_TRUE(log_->Lines().empty());

    // Queued buffers cannot be revoked, so the queues are emptied first. The next case then starts
    // from none and can again expect four announced buffers.
    ASSERT_TRUE(stream_->DiscardAllBuffers());
    for (const auto& buffer : buffers) ASSERT_TRUE(stream_->RevokeBuffer(buffer));
  }
}

TEST_F(DataStreamTest, RefusedQueueOperationReportsItsOwnContext) {
  // The injected error meets both calls below. They share one entry point, so only the context in
  // the report tells which method failed.
  sim_.InjectResult("DSFlushQueue", GenTL::GC_ERR_ERROR);
  EXPECT_FALSE(stream_->DiscardAllBuffers());
  EXPECT_FALSE(stream_->FlushUnqueuedToInputQueue());
  EXPECT_EQ(
      Bodies(),
      (Lines{GenTLErrorLine(-1001, "DSFlushQueue", "CDataStream DiscardAllBuffers"),
             GenTLErrorLine(-1001, "DSFlushQueue", "CDataStream FlushUnqueuedToInputQueue")}));
}

using Getter = std::function<std::uint64_t(CDataStream&)>;

// One row serves two tests: the normal one compares with expected, the failing one expects 0 and
// uses context to check the error line.
struct InfoCase {
  const char* context;  // of the GenTL error report
  std::int32_t command;
  Getter get;
  std::uint64_t expected;  // after Announce(3) with two buffers queued
};

// Wraps getters of different result types into one that returns a number, so a single loop can run
// them all. Flags become 1 or 0.
std::vector<InfoCase> InfoCases() {
  auto number = [](std::uint64_t (CDataStream::*getter)()) {
    return Getter([getter](CDataStream& stream) { return (stream.*getter)(); });
  };
  auto flag = [](bool (CDataStream::*getter)()) {
    return Getter([getter](CDataStream& stream) { return (stream.*getter)() ? 1u : 0u; });
  };
  // With three buffers announced and two queued, the counts are 3 and 2, and the frame counters
  // stay 0 because no acquisition runs. The type row gives 1 for the expected text and 0 for
  // anything else, including no value at all.
  return {
      {"CDataStream GetDeliveredBuffers", GenTL::STREAM_INFO_NUM_DELIVERED,
       number(&CDataStream::GetDeliveredBuffers), 0},
      {"CDataStream GetLostFrames", GenTL::STREAM_INFO_NUM_UNDERRUN,
       number(&CDataStream::GetLostFrames), 0},
      {"CDataStream GetAnnouncedBuffers", GenTL::STREAM_INFO_NUM_ANNOUNCED,
       number(&CDataStream::GetAnnouncedBuffers), 3},
      {"CDataStream GetQueuedBuffers", GenTL::STREAM_INFO_NUM_QUEUED,
       number(&CDataStream::GetQueuedBuffers), 2},
      {"CDataStream GetAwaitingDeliveryBuffers", GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY,
       number(&CDataStream::GetAwaitingDeliveryBuffers), 0},
      {"CDataStream GetStartedFrames", GenTL::STREAM_INFO_NUM_STARTED,
       number(&CDataStream::GetStartedFrames), 0},
      {"CDataStream GetPayloadSize", GenTL::STREAM_INFO_PAYLOAD_SIZE,
       number(&CDataStream::GetPayloadSize), kPayload},
      {"CDataStream GetMinimumBufferCount", GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN,
       number(&CDataStream::GetMinimumBufferCount), 1},
      {"CDataStream GetIsGrabbing", GenTL::STREAM_INFO_IS_GRABBING,
       flag(&CDataStream::GetIsGrabbing), 0},
      {"CDataStream GetDefinesPayloadSize", GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE,
       flag(&CDataStream::GetDefinesPayloadSize), 1},
      {"CDataStream GetTLType", GenTL::STREAM_INFO_TLTYPE,
       [](CDataStream& stream) { return stream.GetTLType() == std::string("Custom") ? 1u : 0u; },
       1},
  };
}

TEST_F(DataStreamTest, InfoGettersAskTheirCommand) {
  const BufferList buffers = Announce(3);
  buffers[0]->Queue();
  buffers[1]->Queue();
  for (const auto& c : InfoCases()) {
    SCOPED_TRACE(c.context);
    EXPECT_EQ(c.get(*stream_), c.expected);
    // Looks at the last recorded call, so it has to follow the getter directly. It catches a
    // getter that returns the right number from the wrong command, which the rows expecting 0
    // would not reveal by value.
    EXPECT_EQ(sim_.LastCallArg("DSGetInfo", 0), static_cast<std::uint64_t>(c.command));
  }
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DataStreamTest, CountersFollowAnAcquisition) {
  const BufferList buffers = Announce(3);
  for (const auto& buffer : buffers) buffer->Queue();
  ASSERT_TRUE(stream_->StartAcquisition());
  // Frames arrive on another schedule than the test's, so it waits until all three buffers are in
  // the output queue. None is fetched, so the count stays at three.
  EXPECT_TRUE(Eventually([&] { return stream_->GetAwaitingDeliveryBuffers() == 3; }));
  ASSERT_TRUE(stream_->StopAcquisition());
  // Delivered counts the filled buffers even though the host has fetched none. Started is only a
  // lower bound, as the camera may begin more frames before the stop.
  EXPECT_EQ(stream_->GetDeliveredBuffers(), 3u);
  EXPECT_GE(stream_->GetStartedFrames(), 3u);
  EXPECT_EQ(stream_->GetQueuedBuffers(), 0u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DataStreamTest, FailedInfoGettersGiveTheirNeutralResult) {
  sim_.InjectResult("DSGetInfo", GenTL::GC_ERR_NOT_AVAILABLE);
  for (const auto& c : InfoCases()) {
    SCOPED_TRACE(c.context);
    // Cleared for each row, so the check below proves that one failing getter writes exactly one
    // line.
    log_->Clear();
    // The neutral result is 0 for a number, false for a flag and no value for the type, and the
    // table maps all of them to 0.
    EXPECT_EQ(c.get(*stream_), 0u);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1014, "DSGetInfo", c.context)});
  }
}

TEST_F(DataStreamTest, MissingInfoEntryPoint) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_DSGetInfo_PATH);
  const auto stream = OpenTree(OpenUpTo::kStream, KDSIM_PRODUCER_WITHOUT_DSGetInfo_PATH).stream;
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->GetPayloadSize(), 0u);
  EXPECT_FALSE(stream->GetIsGrabbing());
  EXPECT_EQ(stream->GetTLType(), std::nullopt);
  // Each of the three calls reports the missing entry point again; it is not noted just once for
  // the stream.
  EXPECT_EQ(Bodies(), Lines(3, MissingEntryPointLine("DSGetInfo")));
}

// Every operation of a stream that was never opened hands the 0 handle to the producer.
TEST_F(DataStreamTest, NeverOpenedStreamReportsTheProducersAnswer) {
  // Opening the device again gives it new stream objects, while stream_ stays open and usable.
  // That provides an open and a never opened stream side by side.
  std::int32_t error = -1;
  ASSERT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_READONLY, {}, {}, error));
  const auto unopened = tree_.device->Datastreams().front();
  ASSERT_NE(unopened, stream_);
  // This buffer belongs to the open stream. It gives the revoke below a valid buffer, so the
  // stream handle is what the producer refuses.
  const auto buffer = stream_->CreateBuffer(static_cast<std::uint32_t>(kPayload));
  ASSERT_NE(buffer, nullptr);
  struct Case {
    const char* context;
    const char* entryPoint;
    // Returns true when the operation gave the empty result of its type: false, 0, null or no
    // value.
    std::function<bool(CDataStream&)> neutral;
  };
  // The two helpers turn a member function into such a check, so the table needs a lambda of its
  // own only where the result or the arguments differ.
  auto isFalse = [](bool (CDataStream::*operation)()) {
    return [operation](CDataStream& stream) { return !(stream.*operation)(); };
  };
  auto isZero = [](std::uint64_t (CDataStream::*getter)()) {
    return [getter](CDataStream& stream) { return (stream.*getter)() == 0; };
  };
  const Case cases[] = {
      {"CDataStream Close", "DSClose", isFalse(&CDataStream::Close)},
      {"CDataStream CreateBuffer", "DSAllocAndAnnounceBuffer",
       [](CDataStream& stream) { return stream.CreateBuffer(16) == nullptr; }},
      {"CDataStream RevokeBuffer", "DSRevokeBuffer",
       [&](CDataStream& stream) { return !stream.RevokeBuffer(buffer); }},
      {"CDataStream FlushInputToOutputQueue", "DSFlushQueue",
       isFalse(&CDataStream::FlushInputToOutputQueue)},
      {"CDataStream DiscardOutputBuffers", "DSFlushQueue",
       isFalse(&CDataStream::DiscardOutputBuffers)},
      {"CDataStream FlushAllToInputQueue", "DSFlushQueue",
       isFalse(&CDataStream::FlushAllToInputQueue)},
      {"CDataStream FlushUnqueuedToInputQueue", "DSFlushQueue",
       isFalse(&CDataStream::FlushUnqueuedToInputQueue)},
      {"CDataStream DiscardAllBuffers", "DSFlushQueue", isFalse(&CDataStream::DiscardAllBuffers)},
      {"CDataStream StartAcquisition", "DSStartAcquisition",
       isFalse(&CDataStream::StartAcquisition)},
      {"CDataStream StopAcquisition", "DSStopAcquisition", isFalse(&CDataStream::StopAcquisition)},
      {"CDataStream GetDeliveredBuffers", "DSGetInfo", isZero(&CDataStream::GetDeliveredBuffers)},
      {"CDataStream GetPayloadSize", "DSGetInfo", isZero(&CDataStream::GetPayloadSize)},
      {"CDataStream GetIsGrabbing", "DSGetInfo", isFalse(&CDataStream::GetIsGrabbing)},
      {"CDataStream GetTLType", "DSGetInfo",
       [](CDataStream& stream) { return stream.GetTLType() == std::nullopt; }},
  };
  // Each operation must log exactly one line, with -1006, its own entry point and its own context.
  // The five flush operations share DSFlushQueue and differ only in the context.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context);
    log_->Clear();
    EXPECT_TRUE(c.neutral(*unopened));
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, c.entryPoint, c.context)});
  }
  EXPECT_EQ(stream_->GetAnnouncedBuffers(), 1u);  // the revoke did not reach the open stream
}

TEST_F(DataStreamTest, MissingEntryPointsFailOnlyTheirOperations) {
  struct Case {
    const char* path;
    const char* entryPoint;
    std::function<bool(CDataStream&)> neutral;
  };
  // Each row pairs a producer that lacks one entry point with the operation that needs it.
  const Case cases[] = {
      {KDSIM_PRODUCER_WITHOUT_DSStartAcquisition_PATH, "DSStartAcquisition",
       [](CDataStream& stream) { return !stream.StartAcquisition(); }},
      {KDSIM_PRODUCER_WITHOUT_DSFlushQueue_PATH, "DSFlushQueue",
       [](CDataStream& stream) { return !stream.FlushAllToInputQueue(); }},
      {KDSIM_PRODUCER_WITHOUT_DSAllocAndAnnounceBuffer_PATH, "DSAllocAndAnnounceBuffer",
       [](CDataStream& stream) { return stream.CreateBuffer(64) == nullptr; }},
      {KDSIM_PRODUCER_WITHOUT_DSClose_PATH, "DSClose",
       [](CDataStream& stream) { return !stream.Close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entryPoint);
    UseVariant(c.path);
    // The tree still opens up to the stream, which shows that a missing entry point matters only
    // once its operation is called.
    const auto stream = OpenTree(OpenUpTo::kStream, c.path).stream;
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(c.neutral(*stream));
    EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine(c.entryPoint)});
    log_->Clear();
    EXPECT_EQ(stream->GetPayloadSize(), kPayload);  // the rest works
    // The tree is dropped before the next round switches to another producer.
    tree_ = {};
  }
  // This one stands outside the table: without DevOpenDataStream the stream cannot open, so the
  // tree goes only as far as the device.
  UseVariant(KDSIM_PRODUCER_WITHOUT_DevOpenDataStream_PATH);
  const auto device =
      OpenTree(OpenUpTo::kDevice, KDSIM_PRODUCER_WITHOUT_DevOpenDataStream_PATH).device;
  EXPECT_FALSE(device->Datastreams().front()->Open());
  // A failed Open leaves no feature map behind, just as when the producer refuses the call.
  EXPECT_EQ(device->Datastreams().front()->FeatureMap(), nullptr);
  EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("DevOpenDataStream")});
}

}  // namespace

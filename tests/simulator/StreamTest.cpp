// The data stream's buffer model: announce, queue, revoke, the five flush operations, DSGetInfo
// and DSGetBufferInfo widths, and acquisition start/stop bookkeeping.
#include <cstring>
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;

namespace {

// Checks how a data stream keeps track of its buffers from announcing to revoking, and what it
// reports about them and about itself. SetUp opens a full chain, and the tests work on its stream,
// c.ds. They act through GenTL calls and compare the return codes, the info commands and the
// simulator's own queue lists with each other. Buffers get into the output queue by a flush here,
// not by a frame, so delivery counters and fill sizes have to stay at zero.
class StreamTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }
  Chain c;
};

TEST_F(StreamTest, AnnounceAllocatesAndRevokeFrees) {
  BUFFER_HANDLE b = nullptr;
  // The refused calls come before the first good one, so the announced count of 3 further down
  // also shows that they left no buffer behind.
  EXPECT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, 0, nullptr, &b), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, KDSIM_MAX_BUFFER_SIZE + 1, nullptr, &b),
            GC_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, 16, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);

  int tags[3] = {};
  std::vector<BUFFER_HANDLE> buffers(3);
  // Sizes of 100, 101 and 102 bytes and a separate tag for each buffer make a mix-up of handles
  // visible in the info checks.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(api.DSAllocAndAnnounceBuffer(c.ds, 100 + i, &tags[i], &buffers[i]), GC_ERR_SUCCESS);
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_ANNOUNCED), 3u);
  for (int i = 0; i < 3; ++i) {
    auto* base = BufferInfo<unsigned char*>(c.ds, buffers[i], BUFFER_INFO_BASE);
    ASSERT_NE(base, nullptr);
    std::memset(base, 0xAB, 100 + i);  // the whole size is writable (checked by ASan)
    EXPECT_EQ(BufferInfo<std::size_t>(c.ds, buffers[i], BUFFER_INFO_SIZE), 100u + i);
    EXPECT_EQ(BufferInfo<void*>(c.ds, buffers[i], BUFFER_INFO_USER_PTR), &tags[i]);
  }
  // The list must come in announce order. The extra parentheses keep the macro from splitting its
  // arguments at the comma between begin() and end().
  EXPECT_EQ(Queue(KDSIM_QUEUE_ANNOUNCED), (std::vector<void*>(buffers.begin(), buffers.end())));

  // Starts out non-null, so that a null afterwards proves the call wrote it. The producer
  // allocated this memory and hands out no pointer to free, while the caller's own tag does come
  // back.
  void* memory = &tags[0];
  void* priv = nullptr;
  ASSERT_EQ(api.DSRevokeBuffer(c.ds, buffers[1], &memory, &priv), GC_ERR_SUCCESS);
  EXPECT_EQ(memory, nullptr);
  EXPECT_EQ(priv, &tags[1]);
  // Once revoked, the handle is refused by revoke, queue and info alike, and the two neighbours
  // stay announced.
  EXPECT_EQ(api.DSRevokeBuffer(c.ds, buffers[1], nullptr, nullptr), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(api.DSQueueBuffer(c.ds, buffers[1]), GC_ERR_INVALID_HANDLE);
  std::size_t size = 0;
  EXPECT_EQ(api.DSGetBufferInfo(c.ds, buffers[1], BUFFER_INFO_SIZE, nullptr, nullptr, &size),
            GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_ANNOUNCED), 2u);
}

TEST_F(StreamTest, BuffersBelongToTheirStream) {
  DEV_HANDLE other = nullptr;
  DS_HANDLE otherDs = nullptr;
  ASSERT_EQ(api.IFOpenDevice(c.iface, "SimDev1", DEVICE_ACCESS_CONTROL, &other), GC_ERR_SUCCESS);
  // The stream ID is the same as in c, but it sits under another device. The refusals below
  // therefore depend on which stream announced the buffer, not on the ID.
  ASSERT_EQ(api.DevOpenDataStream(other, "SimStream0", &otherDs), GC_ERR_SUCCESS);
  const auto b = Announce(c.ds, 1, 64)[0];
  EXPECT_EQ(api.DSQueueBuffer(otherDs, b), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(api.DSRevokeBuffer(otherDs, b, nullptr, nullptr), GC_ERR_INVALID_HANDLE);
  // A live handle of the wrong kind: a stream where a buffer is expected.
  EXPECT_EQ(api.DSQueueBuffer(c.ds, c.ds), GC_ERR_INVALID_HANDLE);
}

TEST_F(StreamTest, QueuedBuffersCannotBeQueuedAgainOrRevoked) {
  const auto b = Announce(c.ds, 1, 64)[0];
  EXPECT_FALSE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_QUEUED));
  ASSERT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_SUCCESS);
  EXPECT_TRUE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_QUEUED));
  // The answer is GC_ERR_BUSY and not GC_ERR_INVALID_HANDLE, since the handle is good and only the
  // buffer's state stands in the way.
  EXPECT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_BUSY);
  EXPECT_EQ(api.DSRevokeBuffer(c.ds, b, nullptr, nullptr), GC_ERR_BUSY);
  // The buffer changes queues but still counts as queued, so revoking stays refused until the
  // discard below takes it out.
  ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  EXPECT_TRUE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_QUEUED)) << "output queue counts";
  EXPECT_EQ(api.DSRevokeBuffer(c.ds, b, nullptr, nullptr), GC_ERR_BUSY);
  ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
  EXPECT_EQ(api.DSRevokeBuffer(c.ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
}

TEST_F(StreamTest, FlushOperationsMoveTheRightBuffers) {
  // The numbers are indices into the five announced buffers, and each list is checked in order.
  // With ACQ_QUEUE_INPUT_TO_OUTPUT, input {0, 1} joins behind output {2, 3} and gives {2, 3, 0,
  // 1}. Unqueued buffers are listed in announce order: discarding {2, 3} while 4 is already
  // unqueued gives {2, 3, 4}.
  struct Case {
    std::int32_t operation;
    std::vector<int> input, output, unqueued;
  };
  // Start: output {2, 3}, input {0, 1}, unqueued {4}.
  const Case cases[] = {
      {ACQ_QUEUE_INPUT_TO_OUTPUT, {}, {2, 3, 0, 1}, {4}},
      {ACQ_QUEUE_OUTPUT_DISCARD, {0, 1}, {}, {2, 3, 4}},
      {ACQ_QUEUE_ALL_TO_INPUT, {0, 1, 2, 3, 4}, {}, {}},
      {ACQ_QUEUE_UNQUEUED_TO_INPUT, {0, 1, 4}, {2, 3}, {}},
      {ACQ_QUEUE_ALL_DISCARD, {}, {}, {0, 1, 2, 3, 4}},
  };
  for (const Case& k : cases) {
    // The previous case has changed the queues, so each one starts in a fresh world, and the chain
    // has to be opened again after the reset.
    sim.Reset();
    c = OpenChain();
    const auto b = Announce(c.ds, 5, 64);
    // Buffers 2 and 3 must be flushed before 0 and 1 are queued, or the flush would carry all four
    // to the output queue. Buffer 4 is left unqueued.
    for (int i : {2, 3}) ASSERT_EQ(api.DSQueueBuffer(c.ds, b[i]), GC_ERR_SUCCESS);
    ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
    for (int i : {0, 1}) ASSERT_EQ(api.DSQueueBuffer(c.ds, b[i]), GC_ERR_SUCCESS);

    ASSERT_EQ(api.DSFlushQueue(c.ds, k.operation), GC_ERR_SUCCESS) << k.operation;
    auto handles = [&](const std::vector<int>& idx) {
      std::vector<void*> out;
      for (int i : idx) out.push_back(b[i]);
      return out;
    };
    EXPECT_EQ(Queue(KDSIM_QUEUE_INPUT), handles(k.input)) << k.operation;
    EXPECT_EQ(Queue(KDSIM_QUEUE_OUTPUT), handles(k.output)) << k.operation;
    EXPECT_EQ(Queue(KDSIM_QUEUE_UNQUEUED), handles(k.unqueued)) << k.operation;
    // STREAM_INFO_NUM_QUEUED counts the input queue alone, although BUFFER_INFO_IS_QUEUED is also
    // true for a buffer in the output queue.
    EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_QUEUED), k.input.size());
    EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_AWAIT_DELIVERY), k.output.size());
    EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_DELIVERED), 0u)
        << "flushing is no delivery";
  }
  EXPECT_EQ(api.DSFlushQueue(c.ds, 5), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(api.DSFlushQueue(c.ds, -1), GC_ERR_INVALID_PARAMETER);
}

TEST_F(StreamTest, FlushedToOutputCarriesNoNewData) {
  const auto b = Announce(c.ds, 1, 64)[0];
  ASSERT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_SUCCESS);
  ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_INPUT_TO_OUTPUT), GC_ERR_SUCCESS);
  // No frame has filled the buffer, so it must read as empty in the output queue: no new data, and
  // 0 of its 64 bytes filled.
  EXPECT_FALSE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_NEW_DATA));
  EXPECT_EQ(BufferInfo<std::size_t>(c.ds, b, BUFFER_INFO_SIZE_FILLED), 0u);
}

TEST_F(StreamTest, StreamInfoHasTheStandardWidths) {
  struct Case {
    std::int32_t cmd;
    INFO_DATATYPE type;
    std::size_t size;
  };
  // Text sizes include the terminator: "Custom" takes 7 bytes and "SimStream0" takes 11.
  const Case cases[] = {
      {STREAM_INFO_NUM_DELIVERED, INFO_DATATYPE_UINT64, 8},
      {STREAM_INFO_NUM_UNDERRUN, INFO_DATATYPE_UINT64, 8},
      {STREAM_INFO_NUM_ANNOUNCED, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {STREAM_INFO_NUM_QUEUED, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {STREAM_INFO_NUM_AWAIT_DELIVERY, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {STREAM_INFO_NUM_STARTED, INFO_DATATYPE_UINT64, 8},
      {STREAM_INFO_PAYLOAD_SIZE, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {STREAM_INFO_IS_GRABBING, INFO_DATATYPE_BOOL8, 1},
      {STREAM_INFO_DEFINES_PAYLOADSIZE, INFO_DATATYPE_BOOL8, 1},
      {STREAM_INFO_TLTYPE, INFO_DATATYPE_STRING, sizeof("Custom")},
      {STREAM_INFO_BUF_ANNOUNCE_MIN, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {STREAM_INFO_ID, INFO_DATATYPE_STRING, sizeof("SimStream0")},
  };
  for (const Case& k : cases) {
    INFO_DATATYPE type = 0;
    std::size_t size = 0;
    // A null buffer asks for the type and size only, so one loop can check commands of different
    // widths.
    ASSERT_EQ(api.DSGetInfo(c.ds, k.cmd, &type, nullptr, &size), GC_ERR_SUCCESS) << k.cmd;
    EXPECT_EQ(type, k.type) << k.cmd;
    EXPECT_EQ(size, k.size) << k.cmd;
  }
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE), 640u * 480u);
  EXPECT_TRUE(StreamInfo<bool8_t>(c.ds, STREAM_INFO_DEFINES_PAYLOADSIZE));
  std::size_t size = 0;
  EXPECT_EQ(api.DSGetInfo(c.ds, 4711, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
  // Four bytes cannot hold the eight-byte counter. The call must refuse to cut it short and raise
  // size to the 8 bytes needed, so that a caller can try again.
  std::uint32_t tooNarrow = 0;
  size = sizeof tooNarrow;
  EXPECT_EQ(api.DSGetInfo(c.ds, STREAM_INFO_NUM_DELIVERED, nullptr, &tooNarrow, &size),
            GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 8u);
}

TEST_F(StreamTest, BufferInfoHasTheStandardWidthsAndCustomCommands) {
  const auto b = Announce(c.ds, 1, 64)[0];
  struct Case {
    std::int32_t cmd;
    INFO_DATATYPE type;
    std::size_t size;
  };
  const Case cases[] = {
      {BUFFER_INFO_BASE, INFO_DATATYPE_PTR, sizeof(void*)},
      {BUFFER_INFO_SIZE, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_TIMESTAMP, INFO_DATATYPE_UINT64, 8},
      {BUFFER_INFO_IS_QUEUED, INFO_DATATYPE_BOOL8, 1},
      {BUFFER_INFO_IS_ACQUIRING, INFO_DATATYPE_BOOL8, 1},
      {BUFFER_INFO_IS_INCOMPLETE, INFO_DATATYPE_BOOL8, 1},
      {BUFFER_INFO_SIZE_FILLED, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_WIDTH, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_HEIGHT, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_XOFFSET, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_YOFFSET, INFO_DATATYPE_SIZET, sizeof(std::size_t)},
      {BUFFER_INFO_FRAMEID, INFO_DATATYPE_UINT64, 8},
      {BUFFER_INFO_PIXELFORMAT, INFO_DATATYPE_UINT64, 8},
      {BUFFER_INFO_CUSTOM_ID, INFO_DATATYPE_CUSTOM_ID, 6},
  };
  for (const Case& k : cases) {
    INFO_DATATYPE type = 0;
    std::size_t size = 0;
    ASSERT_EQ(api.DSGetBufferInfo(c.ds, b, k.cmd, &type, nullptr, &size), GC_ERR_SUCCESS) << k.cmd;
    EXPECT_EQ(type, k.type) << k.cmd;
    EXPECT_EQ(size, k.size) << k.cmd;
  }
  char custom[16] = {};
  // Goes in as the capacity, 16, and comes back as the bytes used: 6, for "KdSim" and its
  // terminator.
  std::size_t size = sizeof custom;
  ASSERT_EQ(api.DSGetBufferInfo(c.ds, b, BUFFER_INFO_CUSTOM_ID, nullptr, custom, &size),
            GC_ERR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_STREQ(custom, "KdSim");
  size = 0;
  // Command 1001 is unknown until the simulator is given bytes for it. After that its size is the
  // 3 bytes handed over.
  EXPECT_EQ(api.DSGetBufferInfo(c.ds, b, 1001, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
  const unsigned char extra[3] = {1, 2, 3};
  ASSERT_EQ(sim.SetBufferCustomInfo(1001, extra, sizeof extra), 0);
  EXPECT_EQ(api.DSGetBufferInfo(c.ds, b, 1001, nullptr, nullptr, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(size, 3u);
  // GenTL leaves commands from 1000 on to the producer, so 999 belongs to the standard range and
  // cannot be set this way.
  EXPECT_EQ(sim.SetBufferCustomInfo(999, extra, 1), GC_ERR_INVALID_PARAMETER);
}

TEST_F(StreamTest, StartAndStopRecordTheirArguments) {
  EXPECT_EQ(api.DSStopAcquisition(c.ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_ERROR) << "not started";
  // Here the number of frames is 0, which is refused. The flags are also 0, but the next start
  // shows that those are accepted.
  EXPECT_EQ(api.DSStartAcquisition(c.ds, 0, 0), GC_ERR_INVALID_PARAMETER);
  ASSERT_EQ(api.DSStartAcquisition(c.ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
  // The log leaves out the stream handle and keeps the flags and the frame count as 64-bit values,
  // so GENTL_INFINITE appears with all bits set.
  EXPECT_EQ(sim.LastCallArgs("DSStartAcquisition"),
            (std::vector<std::uint64_t>{0, 0xFFFFFFFFFFFFFFFFULL}));
  EXPECT_TRUE(StreamInfo<bool8_t>(c.ds, STREAM_INFO_IS_GRABBING));
  EXPECT_EQ(api.DSStartAcquisition(c.ds, 0, GENTL_INFINITE), GC_ERR_RESOURCE_IN_USE);
  const KdSimStreamState state = sim.StreamState();
  EXPECT_EQ(state.numToAcquire, GENTL_INFINITE);
  EXPECT_EQ(state.startFlags, 0);
  EXPECT_EQ(state.grabbing, 1);
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  EXPECT_FALSE(StreamInfo<bool8_t>(c.ds, STREAM_INFO_IS_GRABBING));
  // The refused stop at the top of the test counts as well, which makes two.
  EXPECT_EQ(sim.CallCount("DSStopAcquisition"), 2u);
  EXPECT_EQ(sim.LastCallArgs("DSStopAcquisition"), std::vector<std::uint64_t>{0});
}

}  // namespace

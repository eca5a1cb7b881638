// The acquisition engine: pattern and buffer info of delivered frames, counters, frame rate and
// lost frames, trigger mode, incomplete frames, and stopping the thread in every way.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Polling.h"
#include "ProducerApi.h"
#include "Threads.h"

using namespace GenTL;
using namespace std::chrono_literals;
using kdga_test::Eventually;
using kdga_test::ThreadCount;

namespace {

// Frames come from an engine thread inside the producer, so the tests share one pattern: set the
// camera up through `sim` or its registers, queue buffers, start the stream, poll until the
// simulator's counters show the wanted state, then check buffer info, queues and counters. Where a
// test shows that nothing more happens, it sleeps a few milliseconds first, so that a wrong extra
// frame has time to appear. `c` holds the handles that the helpers work on, and it must be opened
// anew after `sim.Reset()`.
class AcquisitionTest : public kdga_test::ProducerTest {
 protected:
  void SetUp() override { c = OpenChain(); }

  // The handles come back in the order they were queued. Tests rely on this to know which buffer
  // receives which frame ID.
  std::vector<BUFFER_HANDLE> QueueBuffers(std::size_t count, std::size_t size) {
    auto buffers = Announce(c.ds, count, size);
    // EXPECT, because a fatal ASSERT returns without a value and cannot stand in a function that
    // returns one.
    for (auto b : buffers) EXPECT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_SUCCESS);
    return buffers;
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on, and then fails at its
  // next wait or check.
  void Start(std::uint64_t count = GENTL_INFINITE) {
    ASSERT_EQ(api.DSStartAcquisition(c.ds, 0, count), GC_ERR_SUCCESS);
  }
  // The type of `value` decides how many bytes are written, so it has to match the register:
  // `std::uint32_t{1}` writes four bytes, while the exposure time and the gain are passed as
  // double and write eight.
  template <typename T>
  void WriteRegister(std::uint64_t address, T value) {
    std::size_t size = sizeof value;
    ASSERT_EQ(api.GCWritePort(c.port, address, &value, &size), GC_ERR_SUCCESS) << address;
  }
  template <typename T>
  T ReadRegister(std::uint64_t address) {
    // Zeroed first, so that a failed read returns 0 and not an indeterminate value.
    T value{};
    std::size_t size = sizeof value;
    EXPECT_EQ(api.GCReadPort(c.port, address, &value, &size), GC_ERR_SUCCESS) << address;
    return value;
  }
  bool WaitDelivered(std::uint64_t n) {
    // At least n, not exactly n: the engine may deliver several frames between two polls.
    return Eventually([&] { return sim.StreamState().delivered >= n; });
  }
  // Checks a delivered buffer's info and pattern; returns its frame ID.
  std::uint64_t CheckFrame(BUFFER_HANDLE b, std::uint32_t w, std::uint32_t h, std::uint32_t pf) {
    EXPECT_EQ(BufferInfo<std::size_t>(c.ds, b, BUFFER_INFO_WIDTH), w);
    EXPECT_EQ(BufferInfo<std::size_t>(c.ds, b, BUFFER_INFO_HEIGHT), h);
    EXPECT_EQ(BufferInfo<std::uint64_t>(c.ds, b, BUFFER_INFO_PIXELFORMAT), pf);
    EXPECT_TRUE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_NEW_DATA));
    EXPECT_FALSE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_NE(BufferInfo<std::uint64_t>(c.ds, b, BUFFER_INFO_TIMESTAMP), 0u);
    const auto filled = BufferInfo<std::size_t>(c.ds, b, BUFFER_INFO_SIZE_FILLED);
    EXPECT_EQ(filled, kdsim::ImageSize(w, h, pf));
    // The frame ID is read from the buffer info and then used to check the image, so the info and
    // the pixels must agree on which frame this is.
    const auto id = BufferInfo<std::uint64_t>(c.ds, b, BUFFER_INFO_FRAMEID);
    const void* data = BufferInfo<void*>(c.ds, b, BUFFER_INFO_BASE);
    EXPECT_TRUE(kdsim::CheckPattern(data, filled, id, w, h, pf)) << "frame " << id;
    // The counter-check: the same bytes must not pass as the next frame. Without it, a pattern
    // check that ignored the frame ID would go unnoticed.
    EXPECT_FALSE(kdsim::CheckPattern(data, filled, id + 1, w, h, pf));
    return id;
  }

  Chain c;
};

// Frame IDs start at 1, so the buffer at index i carries frame i + 1. The output queue must list
// the buffers in the order they were queued.
TEST_F(AcquisitionTest, DeliversPatternFramesInOrder) {
  const auto buffers = QueueBuffers(4, 640 * 480);
  Start();
  ASSERT_TRUE(WaitDelivered(4));
  EXPECT_EQ(Queue(KDSIM_QUEUE_OUTPUT), (std::vector<void*>(buffers.begin(), buffers.end())));
  for (std::size_t i = 0; i < buffers.size(); ++i)
    EXPECT_EQ(CheckFrame(buffers[i], 640, 480, KDSIM_PIXEL_MONO8), i + 1);
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_DELIVERED), 4u);
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_STARTED), 4u);
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_UNDERRUN), 0u);
  // Reading buffer info takes nothing out of the output queue, so all four frames still await
  // delivery to the host.
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_AWAIT_DELIVERY), 4u);
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_NUM_QUEUED), 0u);
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
}

// A fill runs without the producer's lock: with one held at its start, a port read and a stream
// query complete, and the frame arrives intact once the fill goes on; stopping afterwards puts
// nothing back half-written.
TEST_F(AcquisitionTest, PortReadIsNotHeldUpByAFill) {
  // Set before the start, so that the very first fill is held.
  ASSERT_EQ(sim.PauseFills(true), 0);
  const auto buffers = QueueBuffers(2, 640 * 480);
  Start();
  ASSERT_TRUE(Eventually([&] { return sim.PausedFills() == 1; }));
  std::uint32_t value = 0;
  std::size_t size = sizeof(value);
  EXPECT_EQ(api.GCReadPort(c.dev, 0x10, &value, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(sim.StreamState().delivered, 0u);
  EXPECT_EQ(sim.StreamState().filling, 1u);
  // The held fill has to be let go before the wait below, or no frame would ever be delivered.
  ASSERT_EQ(sim.PauseFills(false), 0);
  ASSERT_TRUE(WaitDelivered(2));
  EXPECT_EQ(CheckFrame(buffers[0], 640, 480, KDSIM_PIXEL_MONO8), 1u);
  EXPECT_EQ(CheckFrame(buffers[1], 640, 480, KDSIM_PIXEL_MONO8), 2u);
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
}

TEST_F(AcquisitionTest, PatternFollowsTheGeometry) {
  struct Case {
    std::uint32_t w, h, pf;
  };
  // The sizes probe the edges of the layout. 64 x 48 in Mono8 is 3072 bytes, and 17 x 5 in RGB8 is
  // 255. 33 x 7 pixels of 12 packed bits come to 346.5 bytes, so the size must be rounded. 2 x 2
  // in Mono8 is only 4 bytes, less than the 8 that the frame ID takes up in larger images.
  for (const Case& k : {Case{64, 48, KDSIM_PIXEL_MONO8}, Case{33, 7, KDSIM_PIXEL_MONO16},
                        Case{17, 5, KDSIM_PIXEL_RGB8}, Case{2, 2, KDSIM_PIXEL_MONO8},
                        Case{64, 48, KDSIM_PIXEL_BAYERRG8}, Case{33, 7, KDSIM_PIXEL_MONO12P},
                        Case{18, 5, KDSIM_PIXEL_YCBCR422_8}}) {
    // Possible only because the previous round stopped its acquisition; a change is refused while
    // the stream is grabbing.
    ASSERT_EQ(sim.SetCameraGeometry(k.w, k.h, k.pf), 0);
    const std::size_t payload = StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE);
    ASSERT_EQ(payload, kdsim::ImageSize(k.w, k.h, k.pf));
    const auto b = QueueBuffers(1, payload)[0];
    // The count carries on over a restart of the same stream, so the wait is relative: when the
    // first round has left it at 1, the second waits for 2.
    const auto before = sim.StreamState().delivered;
    Start();
    ASSERT_TRUE(WaitDelivered(before + 1));
    CheckFrame(b, k.w, k.h, k.pf);
    ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
    // Clears the finished buffer out of the output queue, so that the next round starts with only
    // its own buffer, sized for its own payload.
    ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
  }
  EXPECT_EQ(sim.SetCameraGeometry(0, 10, KDSIM_PIXEL_MONO8), GC_ERR_INVALID_VALUE);
  EXPECT_EQ(sim.SetCameraGeometry(10, 10, 0x12345678), GC_ERR_INVALID_VALUE);
  EXPECT_EQ(sim.SetCameraGeometry(10, 10, KDSIM_PIXEL_MONO8, "NoDev"), GC_ERR_INVALID_ID);
}

// With a set frame rate the camera does not wait for the host: a frame that finds no buffer is
// counted as started and as underrun, and its ID is used up.
TEST_F(AcquisitionTest, LostFramesCountAsUnderrunAndLeaveGapsInFrameIds) {
  ASSERT_EQ(sim.SetFrameRate(500), 0);
  Start();
  ASSERT_TRUE(Eventually([&] { return sim.StreamState().underrun >= 3; }));
  const auto b = QueueBuffers(1, 640 * 480)[0];
  ASSERT_TRUE(WaitDelivered(1));
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  const KdSimStreamState st = sim.StreamState();
  // The sum holds because no frame is under way: after the single buffer was delivered, there was
  // none left to fill.
  EXPECT_EQ(st.started, st.underrun + st.delivered);
  // At least three frames were lost before the buffer was queued, so the first one delivered has
  // ID 4 or higher.
  EXPECT_GT(CheckFrame(b, 640, 480, KDSIM_PIXEL_MONO8), 3u);
  EXPECT_EQ(StreamInfo<std::uint64_t>(c.ds, STREAM_INFO_NUM_UNDERRUN), st.underrun);
}

TEST_F(AcquisitionTest, FastestRateWaitsForBuffersInsteadOfLosingFrames) {
  Start();
  // Time in which an engine that did not wait would start frames and lose them.
  std::this_thread::sleep_for(20ms);
  QueueBuffers(2, 640 * 480);
  ASSERT_TRUE(WaitDelivered(2));
  EXPECT_EQ(sim.StreamState().underrun, 0u);
  // A frame counts as started only once it has a buffer, so two buffers give exactly two starts.
  EXPECT_EQ(sim.StreamState().started, 2u);
}

TEST_F(AcquisitionTest, TriggerModeStartsOneFramePerTrigger) {
  ASSERT_EQ(sim.SetTriggerMode(true), 0);
  // One buffer more than there are triggers, so that an unwanted third frame would find a place
  // and show up in the counters.
  QueueBuffers(3, 640 * 480);
  Start();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(sim.StreamState().started, 0u);
  ASSERT_EQ(sim.SoftwareTrigger(), 0);
  ASSERT_TRUE(WaitDelivered(1));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sim.StreamState().delivered, 1u);

  const std::uint32_t one = 1;
  std::size_t size = 4;
  // The register must have the same effect as `sim.SoftwareTrigger()` above: one write, one frame.
  ASSERT_EQ(api.GCWritePort(c.port, KDSIM_REG_TRIGGER_SOFTWARE, &one, &size), GC_ERR_SUCCESS);
  ASSERT_TRUE(WaitDelivered(2));
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  EXPECT_EQ(sim.StreamState().started, 2u);
}

// Two causes of an incomplete frame: one forced by the simulator, which fills half of the payload
// (153600 of 307200 bytes), and one from a buffer of 1000 bytes that is too small for the image.
TEST_F(AcquisitionTest, IncompleteFramesReportWhatWasFilled) {
  const std::size_t payload = 640 * 480;
  auto full = QueueBuffers(1, payload)[0];
  auto small = QueueBuffers(1, 1000)[0];
  // Applies to the first frame, and so to `full`, which was queued first; `small` receives frame
  // 2.
  ASSERT_EQ(sim.ForceIncompleteFrame(), 0);
  Start();
  ASSERT_TRUE(WaitDelivered(2));
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  struct Case {
    BUFFER_HANDLE b;
    std::size_t filled;
    std::uint64_t frameId;
  };
  for (const Case& k : {Case{full, payload / 2, 1}, Case{small, 1000, 2}}) {
    EXPECT_TRUE(BufferInfo<bool8_t>(c.ds, k.b, BUFFER_INFO_IS_INCOMPLETE));
    EXPECT_EQ(BufferInfo<std::size_t>(c.ds, k.b, BUFFER_INFO_SIZE_FILLED), k.filled);
    // The pattern is checked over the filled bytes only, but with the geometry of the whole image,
    // as the frame was cut short and not made smaller.
    EXPECT_TRUE(kdsim::CheckPattern(BufferInfo<void*>(c.ds, k.b, BUFFER_INFO_BASE), k.filled,
                                    k.frameId, 640, 480, KDSIM_PIXEL_MONO8));
  }
}

TEST_F(AcquisitionTest, NumberToAcquireLimitsDeliveredFrames) {
  QueueBuffers(4, 640 * 480);
  Start(2);
  ASSERT_TRUE(WaitDelivered(2));
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(sim.StreamState().delivered, 2u);
  EXPECT_EQ(sim.StreamState().inputPool, 2u);
  // Reaching the count ends the frames but not the acquisition: the stream reports grabbing until
  // it is stopped.
  EXPECT_TRUE(StreamInfo<bool8_t>(c.ds, STREAM_INFO_IS_GRABBING));
}

TEST_F(AcquisitionTest, StopReturnsTheBufferBeingFilled) {
  ASSERT_EQ(sim.SetFrameRate(0.2), 0);  // each frame holds its buffer for 5 s
  const auto b = QueueBuffers(1, 640 * 480)[0];
  Start();
  // The checks below hold only while the engine has the buffer, so the test waits for that state
  // before it looks.
  ASSERT_TRUE(Eventually([&] { return sim.StreamState().filling == 1; }));
  EXPECT_TRUE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_ACQUIRING));
  EXPECT_FALSE(BufferInfo<bool8_t>(c.ds, b, BUFFER_INFO_IS_QUEUED));
  EXPECT_EQ(api.DSRevokeBuffer(c.ds, b, nullptr, nullptr), GC_ERR_BUSY);
  EXPECT_EQ(api.DSQueueBuffer(c.ds, b), GC_ERR_BUSY);
  ASSERT_EQ(api.DSFlushQueue(c.ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
  EXPECT_EQ(Queue(KDSIM_QUEUE_FILLING), std::vector<void*>{b}) << "flush leaves it alone";
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  // The unfinished buffer goes back to the input pool, not to the output queue, so the host never
  // sees a partly filled frame as delivered.
  EXPECT_EQ(Queue(KDSIM_QUEUE_INPUT), std::vector<void*>{b});
  EXPECT_EQ(sim.StreamState().delivered, 0u);
}

TEST_F(AcquisitionTest, GeometryIsLockedWhileGrabbing) {
  Start();
  EXPECT_EQ(sim.SetCameraGeometry(320, 240, KDSIM_PIXEL_MONO8), GC_ERR_ACCESS_DENIED);
  const std::uint32_t width = 320;
  std::size_t size = 4;
  EXPECT_EQ(api.GCWritePort(c.port, KDSIM_REG_WIDTH, &width, &size), GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(sim.SetCameraGeometry(640, 480, KDSIM_PIXEL_MONO8), 0) << "no change is fine";
  EXPECT_EQ(sim.SetCameraGeometry(320, 240, KDSIM_PIXEL_MONO8, "SimDev1"), 0) << "other camera";
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  // The size is passed by pointer, so it is set again after the refused write.
  size = 4;
  EXPECT_EQ(api.GCWritePort(c.port, KDSIM_REG_WIDTH, &width, &size), GC_ERR_SUCCESS);
  // The write that was refused before now takes effect: 320 x 480 in Mono8 is 153600 bytes.
  EXPECT_EQ(StreamInfo<std::size_t>(c.ds, STREAM_INFO_PAYLOAD_SIZE), 320u * 480u);
}

// Frames need both a started stream and an armed camera. With the camera disarmed, the started
// stream stays idle, and arming it later brings the frame without starting the stream again.
TEST_F(AcquisitionTest, AcquisitionStopRegisterDisarmsTheCamera) {
  const std::uint32_t one = 1;
  std::size_t size = 4;
  ASSERT_EQ(api.GCWritePort(c.port, KDSIM_REG_ACQUISITION_STOP, &one, &size), GC_ERR_SUCCESS);
  QueueBuffers(1, 640 * 480);
  Start();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(sim.StreamState().started, 0u);
  ASSERT_EQ(api.GCWritePort(c.port, KDSIM_REG_ACQUISITION_START, &one, &size), GC_ERR_SUCCESS);
  EXPECT_TRUE(WaitDelivered(1));
}

// SingleFrame and MultiFrame end the acquisition after their count, as cameras do; the next
// AcquisitionStart starts another of the same length.
TEST_F(AcquisitionTest, SingleAndMultiFrameStopAfterTheirCount) {
  // `frames` is the count expected from one AcquisitionStart. SingleFrame gives 1 although the
  // frame count register says 5; MultiFrame follows the register and gives 3.
  struct Case {
    std::uint32_t mode;
    std::uint32_t frameCount;
    std::uint64_t frames;
  } cases[] = {{KDSIM_ACQUISITION_SINGLE_FRAME, 5, 1}, {KDSIM_ACQUISITION_MULTI_FRAME, 3, 3}};
  for (const Case& k : cases) {
    // Each mode gets a fresh simulator and stream, so that the counts start at zero and can be
    // compared with absolute numbers.
    sim.Reset();
    c = OpenChain();
    WriteRegister(KDSIM_REG_ACQUISITION_MODE, k.mode);
    WriteRegister(KDSIM_REG_ACQUISITION_FRAME_COUNT, k.frameCount);
    WriteRegister(KDSIM_REG_ACQUISITION_START, std::uint32_t{1});
    // Eight buffers exceed the six that two runs of MultiFrame use, so a stop comes from the mode
    // and not from a lack of buffers.
    QueueBuffers(8, 640 * 480);
    Start();
    ASSERT_TRUE(WaitDelivered(k.frames)) << k.mode;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sim.StreamState().started, k.frames) << k.mode;
    EXPECT_EQ(ReadRegister<std::uint32_t>(KDSIM_REG_ACQUISITION_ARMED), 0u);
    // Only the camera is armed again; the stream has been running since `Start()`.
    WriteRegister(KDSIM_REG_ACQUISITION_START, std::uint32_t{1});
    ASSERT_TRUE(WaitDelivered(2 * k.frames)) << k.mode;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sim.StreamState().started, 2 * k.frames) << k.mode;
    ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  }
}

TEST_F(AcquisitionTest, ExposureTimeIsTheLeastFramePeriod) {
  WriteRegister(KDSIM_REG_EXPOSURE_TIME, 20000.0);  // 20 ms
  QueueBuffers(4, 640 * 480);
  const auto start = std::chrono::steady_clock::now();
  Start();
  ASSERT_TRUE(WaitDelivered(4));
  // Four frames of 20 ms each make 80 ms, the first one included. The clock is read before the
  // start and only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 80ms);
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
}

TEST_F(AcquisitionTest, GainScalesThePatternAndKeepsTheFrameId) {
  // Gain is in decibels: 20 * log10(2) is about 6.02 dB, and 10^(6.02 / 20) gives the factor 2.
  WriteRegister(KDSIM_REG_GAIN, 20 * std::log10(2.0));  // twice as bright
  const auto b = QueueBuffers(1, 640 * 480)[0];
  Start();
  ASSERT_TRUE(WaitDelivered(1));
  ASSERT_EQ(api.DSStopAcquisition(c.ds, 0), GC_ERR_SUCCESS);
  const auto* data = static_cast<const std::uint8_t*>(BufferInfo<void*>(c.ds, b, BUFFER_INFO_BASE));
  std::vector<std::uint8_t> plain(640 * 480);
  // The reference is frame 1 without gain, since the first frame after the start has ID 1.
  kdsim::FillPattern(plain.data(), plain.size(), 1, 640, 480, KDSIM_PIXEL_MONO8);
  EXPECT_EQ(std::memcmp(data, plain.data(), 8), 0) << "the frame ID stays";
  // Starts behind the 8 bytes of the frame ID. A step of 997 samples about 300 bytes, at changing
  // columns, as it does not divide evenly into rows of 640.
  for (std::size_t i = 8; i < plain.size(); i += 997) {
    // Values saturate instead of wrapping: 100 becomes 200, while 200 would be 400 and becomes
    // 255.
    EXPECT_EQ(data[i], std::min(255, 2 * plain[i])) << i;
  }
}

TEST_F(AcquisitionTest, EveryWayOfEndingStopsTheEngineThread) {
  // The enders act at each level, from the stream up to the whole library, since closing a parent
  // must also stop the streams below it. They take the chain as an argument because every round
  // opens a new one.
  const std::vector<std::pair<const char*, std::function<void(const Chain&)>>> enders = {
      {"DSStopAcquisition", [&](const Chain& k) { EXPECT_EQ(api.DSStopAcquisition(k.ds, 0), 0); }},
      {"DSClose", [&](const Chain& k) { EXPECT_EQ(api.DSClose(k.ds), 0); }},
      {"DevClose", [&](const Chain& k) { EXPECT_EQ(api.DevClose(k.dev), 0); }},
      {"IFClose", [&](const Chain& k) { EXPECT_EQ(api.IFClose(k.iface), 0); }},
      {"TLClose", [&](const Chain& k) { EXPECT_EQ(api.TLClose(k.tl), 0); }},
      {"GCCloseLib", [&](const Chain&) { EXPECT_EQ(api.GCCloseLib(), 0); }},
      {"KdSimReset", [&](const Chain&) { sim.Reset(); }},
  };
  sim.Reset();
  // Taken after the reset, when no engine is running, so that one more thread means the engine.
  const int baseline = kdga_test::BaselineThreadCount();
  for (const auto& [name, end] : enders) {
    sim.Reset();
    // With a set rate the engine goes on starting frames after both buffers are used up, so each
    // ender meets a thread that is still at work.
    ASSERT_EQ(sim.SetFrameRate(1000), 0);
    c = OpenChain();
    QueueBuffers(2, 640 * 480);
    Start();
    // The engine must have been seen running, or the check after `end(c)` would prove nothing.
    ASSERT_TRUE(Eventually([&] { return ThreadCount() > baseline; })) << name;
    end(c);
    // The joined thread leaves the task list a moment after its join returns on a busy machine.
    EXPECT_TRUE(Eventually([&] { return ThreadCount() == baseline; }))
        << name << " left a thread running";
  }
}

TEST_F(AcquisitionTest, ExitingWhileAcquiringEndsCleanly) {
  // In this style the child process runs the test binary afresh instead of continuing from a bare
  // fork, which matters in a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child opens its own chain and exits in the middle of an acquisition. A crash while static
  // objects are destroyed would change the exit code and fail the test.
  EXPECT_EXIT(
      {
        sim.Reset();
        c = OpenChain();
        QueueBuffers(2, 640 * 480);
        Start();
        WaitDelivered(1);
        std::exit(0);  // with the engine running and the producer loaded
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(AcquisitionTest, UnloadingTheProducerJoinsItsEngine) {
  sim.Reset();
  const int baseline = kdga_test::BaselineThreadCount();
  {
    // A separate instance that nothing else keeps loaded.
    void* lib = dlopen(KDSIM_PRODUCER_WITHOUT_GCReadPort_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // These functions and the handles they return belong to this instance alone and must not be
    // mixed with `api`.
    kdga_test::ProducerApi other(lib);
    TL_HANDLE tl = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE dev = nullptr;
    DS_HANDLE ds = nullptr;
    BUFFER_HANDLE b = nullptr;
    ASSERT_EQ(other.GCInitLib(), 0);
    ASSERT_EQ(other.TLOpen(&tl), 0);
    ASSERT_EQ(other.TLOpenInterface(tl, "SimIF0", &iface), 0);
    ASSERT_EQ(other.IFOpenDevice(iface, "SimDev0", DEVICE_ACCESS_CONTROL, &dev), 0);
    ASSERT_EQ(other.DevOpenDataStream(dev, "SimStream0", &ds), 0);
    ASSERT_EQ(other.DSAllocAndAnnounceBuffer(ds, 640 * 480, nullptr, &b), 0);
    ASSERT_EQ(other.DSQueueBuffer(ds, b), 0);
    ASSERT_EQ(other.DSStartAcquisition(ds, 0, GENTL_INFINITE), 0);
    ASSERT_TRUE(Eventually([&] { return ThreadCount() > baseline; }));
    // Nothing is stopped or closed beforehand, so unloading the library has to end the thread by
    // itself.
    ASSERT_EQ(dlclose(lib), 0);
  }
  EXPECT_EQ(ThreadCount(), baseline);
}

}  // namespace

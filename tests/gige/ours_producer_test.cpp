// The producer against our own GigE Vision device, both in this test process's network
// namespace: resend, block IDs, chunks, multi-part frames, device events, control privilege
// and heartbeat, a slow control channel, and every fault the device can play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <GenTL/GenTL.h>

#include "GevDevice.h"
#include "GevSession.h"
#include "NetworkNamespace.h"
#include "Pattern.h"
#include "net/UdpSocket.h"
#include "ours_net_raw.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"
#include "protocol/GvcpStatus.h"

namespace kdgige::test {
namespace {

using namespace KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;
namespace bs = protocol::bootstrap;

constexpr const char* kSerial = "KDGEV0001";

device::DeviceOptions Options(std::uint32_t width = 64, std::uint32_t height = 48) {
  device::DeviceOptions o;
  o.address = "127.0.0.2";
  o.width = width;
  o.height = height;
  o.frameRate = 100;
  return o;
}

class OursTest : public ::testing::Test {
 protected:
  void SetUp() override { KDGIGE_REQUIRE_NAMESPACE(); }
  void TearDown() override {
    session_.reset();  // the producer lets go first
    if (device_) device_->Stop();
  }

  void StartDevice(const device::DeviceOptions& options) {
    device_ = std::make_unique<device::GevDevice>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(error)) << error;
  }
  // The session with the device open in control mode.
  GevSession& Open(std::int32_t access = DeviceAccess::kControl) {
    session_ = std::make_unique<GevSession>();
    std::int32_t error = 0;
    EXPECT_TRUE(session_->Open(kSerial, access, error)) << "GenTL error " << error;
    return *session_;
  }

  std::unique_ptr<device::GevDevice> device_;
  std::unique_ptr<GevSession> session_;
};

// One acquisition's frames, each looked at while its buffer is still the host's.
struct Tally {
  std::uint64_t frames = 0;
  std::uint64_t incomplete = 0;
  std::uint64_t wrong = 0;  // complete frames that were not exactly what the device sent
  std::uint64_t firstId = 0;
  std::uint64_t lastId = 0;
  std::uint64_t skipped = 0;  // frame IDs missing between two delivered frames
  std::int64_t resent = -1, requested = -1, missing = -1;
  std::int64_t ring = -1;  // whether the packet ring took the stream
};
using Check = std::function<bool(const std::shared_ptr<CBuffer>&)>;

Tally Grab(GevSession& session, std::uint64_t count, const Check& check,
           std::uint32_t timeoutMs = 3000) {
  Tally tally;
  auto stream = session.device->Datastreams().at(0);
  stream->Open();
  BufferList buffers;
  for (int i = 0; i < 8; ++i) {
    buffers.push_back(stream->CreateBuffer(static_cast<std::uint32_t>(stream->GetPayloadSize())));
  }
  auto event = CEventManager::RegisterEvent(stream, EventType::kNewBuffer);
  for (const auto& b : buffers) b->Queue();
  stream->StartAcquisition();
  session.Remote("AcquisitionStart")->ExecuteCommand();
  while (tally.frames < count) {
    auto buffer = stream->GetFilledBuffer(buffers, event, timeoutMs);
    if (!buffer) break;
    const std::uint64_t id = buffer->GetFrameID();
    if (tally.frames++ == 0) {
      tally.firstId = id;
    } else if (id != tally.lastId + 1 && !(tally.lastId == 0xFFFF && id == 1)) {
      ++tally.skipped;
    }
    tally.lastId = id;
    if (buffer->IsIncomplete()) {
      ++tally.incomplete;
    } else if (!check(buffer)) {
      ++tally.wrong;
    }
    buffer->Queue();
  }
  session.Remote("AcquisitionStop")->ExecuteCommand();
  tally.resent = StreamCounter(*stream, "StreamPacketsResent");
  tally.requested = StreamCounter(*stream, "StreamPacketsRequested");
  tally.missing = StreamCounter(*stream, "StreamPacketsMissing");
  tally.ring = StreamCounter(*stream, "GevStreamPacketRing");
  stream->StopAcquisition();
  stream->DiscardAllBuffers();
  for (const auto& b : buffers) stream->RevokeBuffer(b);
  CEventManager::UnregisterEvent(event);
  stream->Close();
  return tally;
}

// A Mono8 image frame of the device's pattern for its block ID.
Check ImageOf(std::uint64_t width, std::uint64_t height) {
  return [=](const std::shared_ptr<CBuffer>& b) -> bool {
    const auto* data = static_cast<const std::uint8_t*>(b->GetMemoryPointer());
    return data && b->GetWidth() == width && b->GetHeight() == height &&
           b->GetSizeFilled() >= width * height &&
           !device::FirstPatternMismatch(data, width * height, b->GetFrameID());
  };
}

#ifdef KDGEV_SANITIZED
constexpr std::uint64_t kFrames = 15;
#else
constexpr std::uint64_t kFrames = 60;
#endif

class OursResendTest : public OursTest, public ::testing::WithParamInterface<std::uint32_t> {};

// Seed 7 loses trailers of frames whose data all came, seed 2 a leader: both asked again.
TEST_P(OursResendTest, ResendRecoversEveryFrameAtOnePercentLoss) {
  auto options = Options(640, 480);  // about 220 packets a frame: two lost in each
  // A frame still missing data when the next leader comes is closed: 50 ms between frames
  // leaves a loaded machine time to ask for the lost packets and get them.
  options.frameRate = 20;
  options.faults.drop = 0.01;
  options.faults.seed = GetParam();
  StartDevice(options);
  auto& session = Open();
  const Tally t = Grab(session, kFrames, ImageOf(640, 480));
  EXPECT_EQ(t.frames, kFrames);
  EXPECT_EQ(t.incomplete, 0u);
  EXPECT_EQ(t.wrong, 0u);
  EXPECT_EQ(t.skipped, 0u);
  EXPECT_GT(t.requested, 0);
  EXPECT_GT(t.resent, 0);
  EXPECT_LE(t.resent, t.requested);
  EXPECT_EQ(t.missing, 0);
  EXPECT_GE(device_->Statistics().packetsResent, static_cast<std::uint64_t>(t.resent));
}

INSTANTIATE_TEST_SUITE_P(Seeds, OursResendTest, ::testing::Values(2u, 7u));

struct PathCase {
  const char* name;
  const char* ringSetting;  // KDGEV_PACKET_RING, or unset
  bool dropNetRaw;          // the process may not open a packet socket
  bool ringExpected;
};

class OursPathTest : public OursTest, public ::testing::WithParamInterface<PathCase> {};

// The same loss on each receive path: the packet ring by default, the socket when asked for
// or when the process may not open a ring. Frames 20 ms apart: a resent packet often comes
// after the next frame began.
TEST_P(OursPathTest, ResendRecoversEveryFrameOnEachPath) {
  if (geteuid() != 0) GTEST_SKIP() << "the packet ring needs CAP_NET_RAW";
  const PathCase& c = GetParam();
  auto options = Options(640, 480);
  options.frameRate = 50;
  options.faults.drop = 0.01;
  options.faults.seed = 7;
  StartDevice(options);
  auto& session = Open();
  if (c.ringSetting) setenv("KDGEV_PACKET_RING", c.ringSetting, 1);
  Tally t;
  {
    std::unique_ptr<WithoutNetRaw> without;
    if (c.dropNetRaw) {
      without = std::make_unique<WithoutNetRaw>();
      ASSERT_TRUE(without->Dropped());
    }
    t = Grab(session, kFrames, ImageOf(640, 480));
  }
  unsetenv("KDGEV_PACKET_RING");
  EXPECT_EQ(t.ring, c.ringExpected ? 1 : 0);
  EXPECT_EQ(t.frames, kFrames);
  EXPECT_EQ(t.incomplete, 0u);
  EXPECT_EQ(t.wrong, 0u);
  EXPECT_EQ(t.skipped, 0u);
  EXPECT_GT(t.resent, 0);
  EXPECT_EQ(t.missing, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, OursPathTest,
                         ::testing::Values(PathCase{"RingByDefault", nullptr, false, true},
                                           PathCase{"SocketAskedFor", "0", false, false},
                                           PathCase{"SocketWithoutNetRaw", nullptr, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IdCase {
  const char* name;
  bool extended;
  std::uint64_t first;
};

class OursBlockIdTest : public OursTest, public ::testing::WithParamInterface<IdCase> {};

// Frame IDs as the device numbered them, across the 16-bit wrap (65535, then 1) and past
// 32 bits with extended IDs.
TEST_P(OursBlockIdTest, FrameIdsFollowTheDevice) {
  auto options = Options();
  options.extendedIds = GetParam().extended;
  options.firstBlockId = GetParam().first;
  StartDevice(options);
  auto& session = Open();
  std::vector<std::uint64_t> ids;
  const Tally t = Grab(session, 10, [&](const std::shared_ptr<CBuffer>& b) {
    ids.push_back(b->GetFrameID());
    return ImageOf(64, 48)(b);
  });
  EXPECT_EQ(t.frames, 10u);
  EXPECT_EQ(t.incomplete, 0u);
  EXPECT_EQ(t.wrong, 0u);
  ASSERT_EQ(ids.size(), 10u);
  for (std::size_t i = 1; i < ids.size(); ++i) {
    std::uint64_t expected = ids[i - 1] + 1;
    if (!GetParam().extended && expected == 0x10000) expected = 1;
    EXPECT_EQ(ids[i], expected) << "after " << ids[i - 1];
  }
  if (!GetParam().extended) {
    EXPECT_LE(ids.back(), 0xFFFFu);
  } else {
    EXPECT_GE(ids.front(), GetParam().first);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, OursBlockIdTest,
                         ::testing::Values(IdCase{"Wrap16", false, 65530},
                                           IdCase{"Extended", true, 0x1FFFFFFF8ull},
                                           IdCase{"ExtendedPast16", true, 65530}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OursTest, ChunksReadThroughTheLibrarysChunkData) {
  StartDevice(Options());
  auto& session = Open();
  ASSERT_TRUE(session.Remote("ChunkModeActive")->SetBooleanValue(true));
  const auto remote = session.device->RemoteFeatureMap();
  std::uint64_t attached = 0;
  const Tally t = Grab(session, 5, [&](const std::shared_ptr<CBuffer>& b) {
    if (!remote->AttachChunkData(b)) return false;
    ++attached;
    const bool ok = session.Remote("ChunkFrameID")->GetIntegerValue() ==
                        static_cast<std::int64_t>(b->GetFrameID()) &&
                    session.Remote("ChunkTimestamp")->GetIntegerValue() ==
                        static_cast<std::int64_t>(b->GetTimeStamp()) &&
                    ImageOf(64, 48)(b);
    remote->DetachChunkData();
    return ok;
  });
  EXPECT_EQ(t.frames, 5u);
  EXPECT_EQ(t.incomplete, 0u);
  EXPECT_EQ(t.wrong, 0u);
  EXPECT_EQ(attached, 5u);
}

TEST_F(OursTest, MultiPartFramesThroughTheBufferPartApi) {
  StartDevice(Options());
  auto& session = Open();
  ASSERT_TRUE(session.Remote("ComponentSelector")->SetEnumerationValue(std::string("Range")));
  ASSERT_TRUE(session.Remote("ComponentEnable")->SetBooleanValue(true));
  const Tally t = Grab(session, 5, [](const std::shared_ptr<CBuffer>& b) {
    if (b->GetNumParts() != 2) return false;
    const std::uint64_t bytes[2] = {64 * 48, 64 * 48 * 2};
    const std::uint64_t formats[2] = {0x01080001, 0x011000B8};
    for (std::uint32_t c = 0; c < 2; ++c) {
      const auto* data = static_cast<const std::uint8_t*>(b->GetPartDataPointer(c));
      if (!data || b->GetPartSize(c) != bytes[c] || b->GetPartWidth(c) != 64 ||
          b->GetPartHeight(c) != 48 || b->GetPartPixelFormat(c) != formats[c] ||
          device::FirstPatternMismatch(data, bytes[c], b->GetFrameID() + c)) {
        return false;
      }
    }
    return true;
  });
  EXPECT_EQ(t.frames, 5u);
  EXPECT_EQ(t.incomplete, 0u);
  EXPECT_EQ(t.wrong, 0u);
}

class OursEventTest : public OursTest, public ::testing::WithParamInterface<bool> {};

// EVENTDATA from the message channel, delivered to the description's event port: its
// features read the frame's block ID and timestamp.
TEST_P(OursEventTest, DeviceEventsReachTheEventFeatures) {
  auto options = Options();
  options.extendedIds = GetParam();
  StartDevice(options);
  auto& session = Open();
  ASSERT_TRUE(session.Remote("EventSelector")->SetEnumerationValue(std::string("ExposureEnd")));
  ASSERT_TRUE(session.Remote("EventNotification")->SetEnumerationValue(std::string("On")));
  auto events = CEventManager::RegisterEvent(session.device, EventType::kRemoteDevice);
  ASSERT_TRUE(events);
  std::vector<std::uint64_t> frames;
  const Tally t = Grab(session, 5, [&](const std::shared_ptr<CBuffer>& b) {
    frames.push_back(b->GetFrameID());
    return true;
  });
  EXPECT_EQ(t.frames, 5u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the last frame's event
  std::vector<std::uint64_t> delivered;
  while (session.device->DeliverRemoteEvent(events) && delivered.size() < 64) {
    delivered.push_back(
        static_cast<std::uint64_t>(session.Remote("EventExposureEndFrameID")->GetIntegerValue()));
    EXPECT_GT(session.Remote("EventExposureEndTimestamp")->GetIntegerValue(), 0);
  }
  CEventManager::UnregisterEvent(events);
  ASSERT_FALSE(delivered.empty());
  for (const auto id : frames) {
    EXPECT_NE(std::find(delivered.begin(), delivered.end(), id), delivered.end())
        << "no event for frame " << id;
  }
  EXPECT_GE(device_->Statistics().eventsAcknowledged, delivered.size());
}

INSTANTIATE_TEST_SUITE_P(Ids, OursEventTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Extended" : "Classic"; });

// Another application's GVCP socket on loopback.
struct OtherHost {
  OtherHost() { socket.Open({0x7F000001, 0}); }
  // The status of one WRITEREG, or -1 without an answer.
  int Write(std::uint32_t address, std::uint32_t value) {
    const auto command =
        protocol::EncodeCommand(protocol::Message::kWriteReg, protocol::kFlagAckRequired, ++id,
                                protocol::EncodeWriteReg({{address, value}}));
    socket.SendTo({0x7F000002, protocol::kGvcpPort}, command.data(), command.size());
    std::uint8_t in[600];
    Endpoint from;
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < deadline) {
      const auto n = socket.Receive(in, sizeof in, from, std::chrono::milliseconds(100));
      if (!n) continue;
      const auto ack = protocol::DecodeAck(in, *n);
      if (ack && ack->ackId == id) return ack->status;
    }
    return -1;
  }
  UdpSocket socket;
  std::uint16_t id = 0;
};

TEST_F(OursTest, ASecondControllerIsRefused) {
  StartDevice(Options());
  OtherHost other;
  ASSERT_EQ(other.Write(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  session_ = std::make_unique<GevSession>();
  std::int32_t error = 0;
  EXPECT_FALSE(session_->Open(kSerial, DeviceAccess::kControl, error));
  EXPECT_EQ(error, GenTL::GC_ERR_ACCESS_DENIED);
  session_->device.reset();
  EXPECT_TRUE(session_->Open(kSerial, DeviceAccess::kReadOnly, error)) << error;
  session_.reset();
  // And the other way round: while we control it, the other host is refused.
  ASSERT_EQ(other.Write(bs::kControlPrivilege, 0), 0);
  Open();
  EXPECT_EQ(other.Write(bs::kControlPrivilege, bs::kPrivilegeControl),
            protocol::kStatusAccessDenied);
}

TEST_F(OursTest, HeartbeatKeepsControlAndItsAbsenceLosesIt) {
  auto options = Options();
  options.heartbeatTimeoutMs = 300;
  StartDevice(options);
  {
    // A controller that goes quiet is dropped.
    OtherHost quiet;
    ASSERT_EQ(quiet.Write(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (device_->Controller() && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(device_->Controller());
    EXPECT_EQ(device_->Statistics().heartbeatExpiries, 1u);
  }
  // Ours, idle for several heartbeat timeouts, keeps it.
  auto& session = Open();
  ASSERT_TRUE(session.device);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(device_->Controller());
  EXPECT_EQ(device_->Statistics().heartbeatExpiries, 1u);
  // Closing releases it at once.
  session_.reset();
  EXPECT_FALSE(device_->Controller());
  EXPECT_EQ(device_->Register(bs::kControlPrivilege), 0u);
}

// Every acknowledgement 150 ms late, inside the default 200 ms: the device answers its queue
// in order (discovery's answers first), and a producer that sends a command again while the
// device's late answers to earlier ones still come only lengthens that queue.
TEST_F(OursTest, AcknowledgementsLateByMostOfTheTimeoutKeepTheChannel) {
  auto options = Options();
  options.faults.controlDelayMs = 150;
  StartDevice(options);
  const auto start = Clock::now();
  auto& session = Open();
  ASSERT_TRUE(session.device);
  // Each command costs the device 150 ms (the open takes about 60); retries that pile up
  // cost minutes and end in timeouts.
  EXPECT_LE(session.device->FeatureMap()->Find("GevControlRetriesUsed")->GetIntegerValue(), 6);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(15));
  EXPECT_EQ(session.Remote("Width")->GetIntegerValue(), 64);
}

// A write that takes the device a second, far past the retries' 800 ms: the producer asks for
// PENDING_ACK when it takes control, and waits as long as the device says.
TEST_F(OursTest, ASlowWriteIsWaitedForThroughPendingAck) {
  auto options = Options();
  options.slowWriteMs = 1000;
  StartDevice(options);
  auto& session = Open();
  ASSERT_TRUE(session.device);
  EXPECT_TRUE(session.Remote("Width")->SetIntegerValue(32));
  EXPECT_EQ(device_->Register(0x10000), 32u);  // Width
  EXPECT_GE(session.device->FeatureMap()->Find("GevControlPendingAcks")->GetIntegerValue(), 1);
  EXPECT_EQ(session.device->FeatureMap()->Find("GevControlRetriesUsed")->GetIntegerValue(), 0);
}

TEST_F(OursTest, ASilentControlChannelFailsTheOpenInBoundedTime) {
  auto options = Options();
  options.faults.silentControl = true;
  StartDevice(options);
  session_ = std::make_unique<GevSession>();
  ASSERT_EQ(session_->Devices().size(), 1u);  // discovery is still answered
  std::int32_t error = 0;
  const auto start = Clock::now();
  EXPECT_FALSE(session_->Open(kSerial, DeviceAccess::kControl, error));
  EXPECT_EQ(error, GenTL::GC_ERR_TIMEOUT);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// The payload size a stream reports comes from the description the device parsed once, at the
// first query (about 40 commands for ours); every later query, on any stream opened since,
// reads only the registers it is made of (the device's own PayloadSize register) and follows
// a geometry change at once.
TEST_F(OursTest, PayloadSizeParsesTheDescriptionOnceAndReadsOnlyItsRegisters) {
  auto options = Options();
  options.heartbeatTimeoutMs = 60000;  // no heartbeat among the commands counted
  StartDevice(options);
  auto& session = Open();
  ASSERT_TRUE(session.device);
  auto stream = session.device->Datastreams().at(0);
  ASSERT_TRUE(stream->Open());
  const auto commandsFor = [&](std::uint64_t expected) {
    const auto before = device_->Statistics().commands;
    EXPECT_EQ(stream->GetPayloadSize(), expected);
    return device_->Statistics().commands - before;
  };
  const auto first = commandsFor(64u * 48);
  RecordProperty("FirstQueryCommands", static_cast<int>(first));
  EXPECT_GT(first, 1u);
  stream->Close();
  ASSERT_TRUE(stream->Open());
  EXPECT_EQ(commandsFor(64u * 48), 1u);
  ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(32));
  EXPECT_EQ(commandsFor(32u * 48), 1u);
  stream->Close();
}

struct FaultCase {
  const char* name;
  double device::FaultOptions::*fault;
  double fraction;
};

void PrintTo(const FaultCase& c, std::ostream* out) {
  *out << c.name << " " << c.fraction;
}
void PrintTo(const IdCase& c, std::ostream* out) {
  *out << c.name << " from " << c.first;
}

class OursFaultTest : public OursTest, public ::testing::WithParamInterface<FaultCase> {};

// Whatever the device does to its packets: no crash, no write outside a buffer (the
// sanitizers watch), no hang, and every frame delivered either exact or flagged incomplete.
TEST_P(OursFaultTest, EveryFrameIsExactOrFlagged) {
  auto options = Options(320, 240);
  options.faults.*GetParam().fault = GetParam().fraction;
  options.faults.seed = 3;
  StartDevice(options);
  auto& session = Open();
  const auto start = Clock::now();
  const Tally t = Grab(session, kFrames / 2, ImageOf(320, 240), 1500);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_GT(t.frames, 0u);
  EXPECT_EQ(t.wrong, 0u) << t.frames << " frames, " << t.incomplete << " incomplete";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OursFaultTest,
    ::testing::Values(FaultCase{"Drop", &device::FaultOptions::drop, 0.05},
                      FaultCase{"Duplicate", &device::FaultOptions::duplicate, 0.05},
                      FaultCase{"Reorder", &device::FaultOptions::reorder, 0.05},
                      FaultCase{"Truncate", &device::FaultOptions::truncate, 0.05},
                      FaultCase{"Oversize", &device::FaultOptions::oversize, 0.05},
                      FaultCase{"WrongBlockId", &device::FaultOptions::wrongBlockId, 0.05},
                      FaultCase{"LieLeader", &device::FaultOptions::lieLeader, 0.5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kdgige::test

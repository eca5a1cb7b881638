// The producer against Debian's fake GigE Vision camera, each test in a network namespace of
// its own: discovery, access, description and features, pixel-exact frames, geometry and
// pixel-format changes, and frames under packet loss.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <GenTL/GenTL.h>

#include "FakeCameras.h"
#include "GevSession.h"
#include "NetworkNamespace.h"
#include "net/UdpSocket.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"

namespace kdgige::test {
namespace {

using namespace KdGenericDeviceAccess;

// The fake's description has no packet size feature: SCPS set from `local` as a controller of
// its own, then control given back.
void SetPacketSize(std::uint32_t local, std::uint32_t camera, std::uint32_t size) {
  namespace bs = protocol::bootstrap;
  UdpSocket raw;
  ASSERT_TRUE(raw.Open({local, 0}));
  std::uint16_t id = 0;
  for (const auto& [address, value] :
       {std::pair{bs::kControlPrivilege, bs::kPrivilegeControl},
        std::pair{bs::StreamRegister(0, bs::kStreamPacketSizeOffset), size},
        std::pair{bs::kControlPrivilege, 0u}}) {
    const auto write =
        protocol::EncodeCommand(protocol::Message::kWriteReg, protocol::kFlagAckRequired, ++id,
                                protocol::EncodeWriteReg({{address, value}}));
    ASSERT_TRUE(raw.SendTo({camera, protocol::kGvcpPort}, write.data(), write.size()));
    std::uint8_t ack[64];
    Endpoint from;
    ASSERT_TRUE(raw.Receive(ack, sizeof ack, from, std::chrono::milliseconds(1000)));
  }
}

class FakeCameraTest : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& addresses, double framesPerSecond = 0) {
    cameras_ = std::make_unique<FakeCameras>(addresses, std::string(), framesPerSecond);
    ASSERT_TRUE(cameras_->Ready()) << "the fake camera did not start";
  }
  void SetUp() override { KDGIGE_REQUIRE_NAMESPACE(); }

  // The fake at 198.18.`net`.2 in `peer`'s namespace, sending packets of `packetSize`, opened
  // across the veth pair at 1024 x 1024; found by unicast, as it is not on loopback.
  std::unique_ptr<GevSession> OpenBehindVeth(const PeerNamespace& peer, std::uint32_t net,
                                             std::uint32_t packetSize) {
    const std::string camera = "198.18." + std::to_string(net) + ".2";
    cameras_ = std::make_unique<FakeCameras>(std::vector<std::string>{camera}, peer.Path());
    if (!cameras_->Ready()) {
      ADD_FAILURE() << "the fake camera did not start behind the veth pair";
      return nullptr;
    }
    const std::uint32_t subnet = 0xC6120000u | net << 8;
    SetPacketSize(subnet | 1, subnet | 2, packetSize);
    if (HasFailure()) return nullptr;
    setenv("KDGEV_DISCOVERY_ADDRESSES", camera.c_str(), 1);
    auto session = std::make_unique<GevSession>(peer.HostName());
    unsetenv("KDGEV_DISCOVERY_ADDRESSES");
    if (!session->loopback) {
      ADD_FAILURE() << "the producer has no interface " << peer.HostName();
      return nullptr;
    }
    std::int32_t error = 0;
    if (!session->Open("GV01", DeviceAccess::kExclusive, error)) {
      ADD_FAILURE() << "open failed: " << error;
      return nullptr;
    }
    if (!session->Remote("Width")->SetIntegerValue(1024) ||
        !session->Remote("Height")->SetIntegerValue(1024)) {
      ADD_FAILURE() << "cannot set 1024 x 1024";
      return nullptr;
    }
    return session;
  }

  std::unique_ptr<FakeCameras> cameras_;
};

// The camera's side of the veth pair narrowed to 1500 bytes, ours left as it is.
int NarrowTheCameraSide(const PeerNamespace& peer) {
  return peer.Shell(
      "for d in $(ip -o link show type veth | cut -d: -f2 | cut -d@ -f1); do "
      "ip link set dev $d mtu 1500 || exit 1; done");
}

TEST_F(FakeCameraTest, DiscoversThreeCamerasOnLoopbackByBroadcast) {
  Start({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
  GevSession session;
  ASSERT_TRUE(session.loopback);
  const auto& devices = session.Devices();
  ASSERT_EQ(devices.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(devices[i]->GetSerialNumber(), "GV0" + std::to_string(i + 1));
    EXPECT_EQ(devices[i]->GetTLType(), "GEV");
  }
}

TEST_F(FakeCameraTest, OpensReadsDescriptionAndSetsFeatures) {
  Start({"127.0.0.2"});
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  ASSERT_TRUE(session.Remote("Width"));
  EXPECT_EQ(session.Remote("DeviceID")->GetStringValue(), "GV01");
  EXPECT_TRUE(session.Remote("Width")->SetIntegerValue(640));
  EXPECT_TRUE(session.Remote("Height")->SetIntegerValue(480));
  EXPECT_EQ(session.Remote("Width")->GetIntegerValue(), 640);
  EXPECT_EQ(session.Remote("PayloadSize")->GetIntegerValue(), 640 * 480);
  // The producer's own device module: the address it reached the camera at.
  const auto ip = session.device->FeatureMap()->Find("GevDeviceIPAddress");
  ASSERT_TRUE(ip);
  EXPECT_EQ(ip->GetIntegerValue(), 0x7F000002);
}

TEST_F(FakeCameraTest, SecondControllerIsRefusedWithTheAccessError) {
  Start({"127.0.0.1"});
  // Another application takes control first.
  UdpSocket other;
  ASSERT_TRUE(other.Open({0x7F000001, 0}));
  const auto take = protocol::EncodeCommand(
      protocol::Message::kWriteReg, protocol::kFlagAckRequired, 1,
      protocol::EncodeWriteReg(
          {{protocol::bootstrap::kControlPrivilege, protocol::bootstrap::kPrivilegeControl}}));
  ASSERT_TRUE(other.SendTo({0x7F000001, protocol::kGvcpPort}, take.data(), take.size()));
  std::uint8_t ack[64];
  Endpoint from;
  ASSERT_TRUE(other.Receive(ack, sizeof ack, from, std::chrono::milliseconds(1000)));

  GevSession session;
  std::int32_t error = 0;
  EXPECT_FALSE(session.Open("GV01", DeviceAccess::kExclusive, error));
  EXPECT_EQ(error, GenTL::GC_ERR_ACCESS_DENIED);
  session.device.reset();
  EXPECT_TRUE(session.Open("GV01", DeviceAccess::kReadOnly, error)) << error;
}

TEST_F(FakeCameraTest, FramesArePixelExactAtFullHd) {
  Start({"127.0.0.1"}, KDGIGE_FULL_HD_RATE);
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(1920));
  ASSERT_TRUE(session.Remote("Height")->SetIntegerValue(1080));
  const FrameTally tally =
      Grab(session, KDGIGE_FULL_HD_FRAMES, [](CBuffer& b) { return RampErrors(b, 1920, 1080); });
  EXPECT_EQ(tally.frames, static_cast<std::uint64_t>(KDGIGE_FULL_HD_FRAMES));
  EXPECT_EQ(tally.incomplete, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);
  EXPECT_GT(tally.lastFrameId, 0u);
}

TEST_F(FakeCameraTest, GeometryAndPixelFormatChangesReachTheBuffers) {
  Start({"127.0.0.1"});
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  struct Case {
    std::int64_t width, height;
    const char* format;
    std::uint64_t bytesPerPixel;
  };
  for (const Case c :
       {Case{4, 4, "Mono8", 1}, Case{320, 200, "Mono16", 2}, Case{1024, 768, "Mono8", 1}}) {
    ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(c.width));
    ASSERT_TRUE(session.Remote("Height")->SetIntegerValue(c.height));
    ASSERT_TRUE(session.Remote("PixelFormat")->SetEnumerationValue(std::string(c.format)));
    std::uint64_t checked = 0;
    const FrameTally tally = Grab(session, 3, [&](CBuffer& b) -> std::uint64_t {
      ++checked;
      const std::uint64_t size = c.width * c.height * c.bytesPerPixel;
      if (b.GetWidth() != std::uint64_t(c.width) || b.GetHeight() != std::uint64_t(c.height) ||
          b.GetSizeFilled() != size) {
        return 1;
      }
      return std::string(c.format) == "Mono8" ? RampErrors(b, c.width, c.height) : 0;
    });
    EXPECT_EQ(tally.frames, 3u) << c.width << "x" << c.height << " " << c.format;
    EXPECT_EQ(tally.incomplete, 0u);
    EXPECT_EQ(tally.wrongPixels, 0u);
    EXPECT_EQ(checked, 3u);
  }
}

struct LossPath {
  const char* name;
  const char* ring;  // KDGEV_PACKET_RING
  bool ringInUse;    // where the process may open one
};

void PrintTo(const LossPath& p, std::ostream* out) {
  *out << p.name;
}

class FakeCameraLossTest : public FakeCameraTest, public ::testing::WithParamInterface<LossPath> {};

// One packet in a thousand of the camera's stream dropped on its way out, on each receive path:
// a datagram that never came leaves its frame flagged, and every frame delivered complete is
// exact.
TEST_P(FakeCameraLossTest, UnderPacketLossEveryFrameIsExactOrFlagged) {
  const LossPath& path = GetParam();
  Start({"127.0.0.2"});
  // Control traffic (port 3956) passes.
  ASSERT_EQ(Shell("nft add table ip kdgige && "
                  "nft 'add chain ip kdgige out { type filter hook output priority 0 ; }' && "
                  "nft add rule ip kdgige out ip saddr 127.0.0.2 udp sport != 3956 "
                  "numgen random mod 1000 == 0 drop"),
            0)
      << "nftables is needed for this test";
  setenv("KDGEV_PACKET_RING", path.ring, 1);
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(1024));
  ASSERT_TRUE(session.Remote("Height")->SetIntegerValue(1024));
  std::int64_t ring = -1;
  GrabHooks hooks;
  hooks.atEnd = [&](CDataStream& stream) { ring = StreamCounter(stream, "GevStreamPacketRing"); };
  const std::uint64_t frames = KDGIGE_LOSSY_FRAMES / 2;
  const FrameTally tally = Grab(
      session, frames, [](CBuffer& b) { return RampErrors(b, 1024, 1024); }, 3000, hooks);
  unsetenv("KDGEV_PACKET_RING");
  EXPECT_EQ(ring, path.ringInUse && geteuid() == 0 ? 1 : 0);
  EXPECT_EQ(tally.frames, frames);
  EXPECT_EQ(tally.wrongPixels, 0u);  // no frame reported complete with a byte missing
  EXPECT_GT(tally.incomplete, 0u);   // ~750 packets a frame: most frames lose one
}

INSTANTIATE_TEST_SUITE_P(Paths, FakeCameraLossTest,
                         ::testing::Values(LossPath{"Ring", "1", true},
                                           LossPath{"Socket", "0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeCameraTest, ATriggeredStreamLosesNothingOverSecondsOfQuiet) {
  Start({"127.0.0.1"});
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(256));
  ASSERT_TRUE(session.Remote("Height")->SetIntegerValue(256));
  ASSERT_TRUE(session.Remote("TriggerMode")->SetEnumerationValue(std::string("On")));
  ASSERT_TRUE(session.Remote("TriggerSource")->SetEnumerationValue(std::string("Software")));
  std::int64_t lost = -1, incomplete = -1;
  GrabHooks hooks;
  hooks.beforeFrame = [&](std::uint64_t n) {
    // Longer than the receiver's inactivity time: nothing is in progress, nothing is lost.
    if (n > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    session.Remote("TriggerSoftware")->ExecuteCommand();
  };
  hooks.atEnd = [&](CDataStream& stream) {
    lost = StreamCounter(stream, "StreamLostFrameCount");
    incomplete = StreamCounter(stream, "StreamIncompleteFrameCount");
  };
  const FrameTally tally = Grab(
      session, 3, [](CBuffer& b) { return RampErrors(b, 256, 256); }, 3000, hooks);
  EXPECT_EQ(tally.frames, 3u);
  EXPECT_EQ(tally.incomplete, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(incomplete, 0);
}

TEST_F(FakeCameraTest, ASocketBufferSmallerThanAFrameStillFlagsEveryGap) {
  Start({"127.0.0.1"});
  GevSession session;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("GV01", DeviceAccess::kExclusive, error)) << error;
  ASSERT_TRUE(session.Remote("Width")->SetIntegerValue(2048));
  ASSERT_TRUE(session.Remote("Height")->SetIntegerValue(2048));
  ASSERT_TRUE(session.Remote("PixelFormat")->SetEnumerationValue(std::string("Mono16")));
  const std::int64_t frame = session.Remote("PayloadSize")->GetIntegerValue();
  std::int64_t granted = -1;
  GrabHooks hooks;
  hooks.atEnd = [&](CDataStream& stream) {
    granted = StreamCounter(stream, "GevStreamSocketBufferSize");
  };
  const FrameTally tally = Grab(
      session, 5,
      [&](CBuffer& b) -> std::uint64_t {
        return b.GetSizeFilled() == static_cast<std::uint64_t>(frame) ? 0 : 1;
      },
      3000, hooks);
  if (granted >= frame) GTEST_SKIP() << "net.core.rmem_max holds a whole frame here";
  EXPECT_GT(granted, 0);
  EXPECT_GT(tally.frames, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);  // frames that came whole are whole; the rest are flagged
}

// Datagrams larger than the link's MTU arrive as IP fragments, which the kernel puts back
// together before the stream socket sees them; a datagram that lost a fragment never arrives,
// and its frame must be flagged, never delivered as complete with a hole.
TEST_F(FakeCameraTest, PacketsLargerThanTheLinkArriveAsFragmentsExactOrFlagged) {
  PeerNamespace peer("198.18.77.1", "198.18.77.2", 9000);
  ASSERT_TRUE(peer.Ready()) << "cannot make a veth pair into a second namespace";
  const auto opened = OpenBehindVeth(peer, 77, 12000);
  ASSERT_TRUE(opened);
  GevSession& session = *opened;
  const std::uint64_t frames = (KDGIGE_FRAMES + 1) / 2;
  const auto check = [](CBuffer& b) { return RampErrors(b, 1024, 1024); };

  FrameTally tally;
  GrabHooks hooks;
  std::int64_t packetSize = -1;
  hooks.atEnd = [&](CDataStream& stream) {
    packetSize = StreamCounter(stream, "GevStreamPacketSize");
  };
  tally = Grab(session, frames, check, 3000, hooks);
  EXPECT_EQ(packetSize, 12000 - 28);
  EXPECT_EQ(tally.frames, frames);
  EXPECT_EQ(tally.incomplete, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);

  // One fragment in a hundred dropped as it comes in, before reassembly: about one datagram in
  // fifty lost, most of the ~88 datagrams' frames with a hole.
  ASSERT_EQ(
      Shell("nft add table ip kdgwfrag && "
            "nft 'add chain ip kdgwfrag in { type filter hook prerouting priority -500 ; }' && "
            "nft add rule ip kdgwfrag in iifname " +
            peer.HostName() +
            " ip saddr 198.18.77.2 "
            "'ip frag-off & 0x3fff != 0' numgen random mod 100 == 0 drop"),
      0)
      << "nftables is needed for this test";
  tally = Grab(session, frames, check);
  EXPECT_EQ(tally.frames, frames);
  EXPECT_EQ(tally.wrongPixels, 0u);  // no frame reported complete with a fragment missing
  EXPECT_GT(tally.incomplete, 0u);
}

class FakeCameraPathMtuTest : public FakeCameraTest,
                              public ::testing::WithParamInterface<const char*> {};

// A link narrower on the camera's side than on ours: datagrams below our interface's MTU still
// arrive as IP fragments, reassembled for the stream socket only. No test packet tells the
// producer (the fake sends none); each path must still take every datagram.
TEST_P(FakeCameraPathMtuTest, PacketsFragmentedOnTheWayAreAllTaken) {
  PeerNamespace peer("198.18.79.1", "198.18.79.2", 9000);
  ASSERT_TRUE(peer.Ready()) << "cannot make a veth pair into a second namespace";
  ASSERT_EQ(NarrowTheCameraSide(peer), 0);
  setenv("KDGEV_PACKET_RING", GetParam(), 1);
  const auto opened = OpenBehindVeth(peer, 79, 8000);
  ASSERT_TRUE(opened);
  GevSession& session = *opened;
  const std::uint64_t frames = (KDGIGE_FRAMES + 1) / 2;
  std::int64_t packetSize = -1, ring = -1;
  GrabHooks hooks;
  hooks.atEnd = [&](CDataStream& stream) {
    packetSize = StreamCounter(stream, "GevStreamPacketSize");
    ring = StreamCounter(stream, "GevStreamPacketRing");
  };
  const FrameTally tally = Grab(
      session, frames, [](CBuffer& b) { return RampErrors(b, 1024, 1024); }, 3000, hooks);
  unsetenv("KDGEV_PACKET_RING");
  EXPECT_EQ(packetSize, 8000 - 28);
  EXPECT_EQ(ring, 0);  // the ring saw fragments and left the stream to the socket
  EXPECT_EQ(tally.frames, frames);
  EXPECT_EQ(tally.incomplete, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);
}

// The camera's side of the link narrows while the stream runs on the ring: the first fragment
// leaves the stream to the socket; the frame in flight then may be flagged, the rest are whole.
TEST_F(FakeCameraTest, APathThatBeginsToFragmentLeavesTheRingForTheSocket) {
  if (geteuid() != 0) GTEST_SKIP() << "the packet ring needs CAP_NET_RAW";
  PeerNamespace peer("198.18.80.1", "198.18.80.2", 9000);
  ASSERT_TRUE(peer.Ready()) << "cannot make a veth pair into a second namespace";
  const auto opened = OpenBehindVeth(peer, 80, 8000);
  ASSERT_TRUE(opened);
  GevSession& session = *opened;
  constexpr std::uint64_t kBefore = 5, kAfter = 10;
  std::int64_t ringBefore = -1, ringAfter = -1;
  GrabHooks hooks;
  hooks.beforeFrame = [&](std::uint64_t n) {
    if (n != kBefore) return;
    ringBefore = StreamCounter(*session.device->Datastreams().at(0), "GevStreamPacketRing");
    EXPECT_EQ(NarrowTheCameraSide(peer), 0);
  };
  hooks.atEnd = [&](CDataStream& stream) {
    ringAfter = StreamCounter(stream, "GevStreamPacketRing");
  };
  const FrameTally tally = Grab(
      session, kBefore + kAfter, [](CBuffer& b) { return RampErrors(b, 1024, 1024); }, 3000, hooks);
  EXPECT_EQ(ringBefore, 1);
  EXPECT_EQ(ringAfter, 0);
  EXPECT_EQ(tally.frames, kBefore + kAfter);
  EXPECT_EQ(tally.wrongPixels, 0u);
  EXPECT_LE(tally.incomplete, 2u);  // the frames in flight as the path changed
}

INSTANTIATE_TEST_SUITE_P(Paths, FakeCameraPathMtuTest, ::testing::Values("1", "0"),
                         [](const auto& info) {
                           return std::string(info.param[0] == '1' ? "Ring" : "Socket");
                         });

}  // namespace
}  // namespace kdgige::test

// The packet size the producer streams with, against our device in a second namespace behind a
// veth pair: a device set to packets larger than the link gets the largest size whose test
// packet passes with don't-fragment; a device whose size fits keeps it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "GevSession.h"
#include "NetworkNamespace.h"

namespace kdgige::test {
namespace {

using namespace KdGenericDeviceAccess;

constexpr std::uint32_t kWidth = 640, kHeight = 480;

// Byte i of the frame with block ID b, as the device's README documents it.
std::uint8_t DevicePattern(std::size_t i, std::uint64_t blockId) {
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(i + blockId % 256) * 2654435761u) >>
                                   24);
}

std::uint64_t PatternErrors(CBuffer& buffer) {
  if (buffer.GetSizeFilled() != kWidth * kHeight) return 1;
  const auto* data = static_cast<const std::uint8_t*>(buffer.GetMemoryPointer());
  std::uint64_t wrong = 0;
  for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
    wrong += data[i] != DevicePattern(i, buffer.GetFrameID());
  }
  return wrong;
}

// kdga-gev-device inside the namespace at `netns`; stopped by its pid.
class DeviceProgram {
 public:
  DeviceProgram(const std::string& netns, const std::string& address, std::uint32_t packetSize,
                double oversize) {
    int output[2];
    if (pipe(output) != 0) return;
    const std::string size = std::to_string(packetSize);
    const std::string fault = std::to_string(oversize);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(output[1], STDOUT_FILENO);
      close(output[0]);
      const int ns = open(netns.c_str(), O_RDONLY | O_CLOEXEC);
      if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(126);
      execl(KDGEV_DEVICE_PROGRAM, KDGEV_DEVICE_PROGRAM, "--address", address.c_str(), "--broadcast",
            "none", "--packet-size", size.c_str(), "--width", "640", "--height", "480",
            "--frame-rate", "100", "--oversize", fault.c_str(), "--seconds", "60",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(output[1]);
    char line[256] = {};
    pollfd ready{output[0], POLLIN, 0};
    ready_ = pid_ > 0 && poll(&ready, 1, 5000) > 0 && read(output[0], line, sizeof line - 1) > 0 &&
             std::strstr(line, "serving on") != nullptr;
    close(output[0]);
  }
  ~DeviceProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

struct Case {
  int mtu;
  std::uint32_t devicePacket;  // SCPS the device starts with
  std::uint32_t streamed;      // SCPS the stream runs with
  double oversize = 0;         // data packets sent 64 bytes too long
  bool loseFirstTest = false;  // the first test packet at the device's size is lost
  bool ring = false;           // the packet ring (taken where the process may), or the socket
};

class PacketSizeTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { KDGIGE_REQUIRE_NAMESPACE(); }
};

TEST_P(PacketSizeTest, StreamsWithTheLargestSizeThePathCarries) {
  const Case c = GetParam();
  PeerNamespace peer("198.18.78.1", "198.18.78.2", c.mtu);
  ASSERT_TRUE(peer.Ready()) << "cannot make a veth pair into a second namespace";
  DeviceProgram device(peer.Path(), "198.18.78.2", c.devicePacket, c.oversize);
  ASSERT_TRUE(device.Ready()) << "the device did not start behind the veth pair";
  if (c.loseFirstTest) {
    ASSERT_EQ(
        Shell("nft add table ip kdgwtest && "
              "nft 'add chain ip kdgwtest in { type filter hook prerouting priority 0 ; }' && "
              "nft add rule ip kdgwtest in iifname " +
              peer.HostName() + " ip saddr 198.18.78.2 ip length " +
              std::to_string(c.devicePacket) + " quota until " + std::to_string(c.devicePacket) +
              " bytes drop"),
        0)
        << "nftables is needed for this case";
  }
  setenv("KDGEV_PACKET_RING", c.ring ? "1" : "0", 1);
  setenv("KDGEV_DISCOVERY_ADDRESSES", "198.18.78.2", 1);
  GevSession session(peer.HostName());
  unsetenv("KDGEV_DISCOVERY_ADDRESSES");
  const bool privileged = geteuid() == 0;
  ASSERT_TRUE(session.loopback);
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("KDGEV0001", DeviceAccess::kExclusive, error)) << error;
  std::int64_t packetSize = -1, wrongSize = -1, ring = -1;
  GrabHooks hooks;
  hooks.atEnd = [&](CDataStream& stream) {
    packetSize = StreamCounter(stream, "GevStreamPacketSize");
    wrongSize = StreamCounter(stream, "StreamPacketsWrongSize");
    ring = StreamCounter(stream, "GevStreamPacketRing");
  };
  const FrameTally tally = Grab(session, 20, PatternErrors, 3000, hooks);
  unsetenv("KDGEV_PACKET_RING");
  // A packet larger than the link comes reassembled through the socket only: no ring then.
  EXPECT_EQ(ring, c.ring && privileged && c.streamed <= std::uint32_t(c.mtu) ? 1 : 0);
  EXPECT_EQ(packetSize, c.streamed - 28);
  EXPECT_EQ(session.Remote("GevSCPSPacketSize")->GetIntegerValue(), c.streamed);
  EXPECT_EQ(session.Remote("GevSCPSDoNotFragment")->GetIntegerValue(), 0);
  EXPECT_EQ(tally.frames, 20u);
  // Oversized packets come again by resend, on either path: a frame stays open for them while
  // the next ones begin.
  EXPECT_EQ(tally.incomplete, 0u);
  EXPECT_EQ(tally.wrongPixels, 0u);
  if (c.oversize > 0) {
    EXPECT_GT(wrongSize, 0);
  } else {
    EXPECT_EQ(wrongSize, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, PacketSizeTest,
                         ::testing::Values(Case{4000, 9000, 4000}, Case{1500, 8000, 1500},
                                           Case{9000, 1500, 1500}, Case{9000, 9000, 9000},
                                           Case{9000, 1500, 1500, 0.02},
                                           Case{9000, 9000, 9000, 0, true},
                                           Case{9000, 1500, 1500, 0, false, true},
                                           Case{4000, 9000, 4000, 0, false, true},
                                           Case{9000, 9000, 9000, 0, false, true},
                                           Case{9000, 1500, 1500, 0.02, false, true}));

}  // namespace
}  // namespace kdgige::test

// Our device's stream channel through a raw GVSP socket: frames with leader, data and trailer
// carrying the pattern, 16-bit IDs across their wrap and extended IDs, resend, the test packet
// and every packet fault. Every test in a network namespace of its own.
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <functional>
#include <set>

#include "DeviceRegisters.h"
#include "DeviceTestSupport.h"
#include "Pattern.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpEvents.h"
#include "protocol/GvcpStatus.h"

using namespace kdgev_test;
namespace bs = kdgige::protocol::bootstrap;
namespace reg = kdgige::device::registers;

namespace {

// The size counts the whole IP packet, as the device's packet size register does.
constexpr std::uint32_t kPacketSize = 576;
// 28 is the IP header (20) and the UDP header (8), the other 8 the GVSP header with 16-bit block
// IDs.
constexpr std::size_t kDataPerPacket = kPacketSize - 28 - 8;  // 540
constexpr std::size_t kImageSize = 64 * 48;                   // 6 data packets
// Rounded up: (3072 + 539) / 540 = 6. Five packets carry 540 bytes each and the last the remaining
// 372.
constexpr std::uint32_t kDataPackets = (kImageSize + kDataPerPacket - 1) / kDataPerPacket;

DeviceOptions StreamOptions() {
  DeviceOptions o = TestOptions();
  o.packetSize = kPacketSize;
  return o;
}

// Holds a device together with the control client and the stream receiver that belong to it. Run
// replaces all three, so a test can go through several devices in one namespace.
class DeviceStream : public ::testing::Test {
 protected:
  // Starts the device and points its stream at the receiver; triggered: one frame per Trigger.
  void Run(DeviceOptions options, bool triggered) {
    device_.reset();  // first: its port is the new one's
    device_ = std::make_unique<GevDevice>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(error)) << error;
    // Sockets of this namespace, fresh for every run: nothing left from the one before.
    host_ = std::make_unique<GvcpClient>();
    receiver_ = std::make_unique<GvspReceiver>();
    // Has to precede the trigger and start registers below: the stream needs its destination
    // before the first frame leaves.
    ASSERT_NO_FATAL_FAILURE(StreamTo(*host_, *receiver_));
    // Set before the start; otherwise untriggered frames could go out first and shift the block
    // IDs the tests expect.
    if (triggered) {
      ASSERT_EQ(host_->WriteReg(reg::kTriggerMode, 1), 0);
    }
    ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStart, 1), 0);
  }
  void Trigger() { ASSERT_EQ(host_->WriteReg(reg::kTriggerSoftware, 1), 0); }
  // Packets until `count` trailers came (or two seconds passed).
  std::vector<Packet> Frames(std::size_t count) {
    // The condition looks at all packets collected so far and counts trailers, as the trailer is a
    // frame's last packet. In a free-running stream the result can also hold the beginning of the
    // next frame.
    return receiver_->Collect([count](const std::vector<Packet>& packets) {
      return static_cast<std::size_t>(
                 std::count_if(packets.begin(), packets.end(), [](const Packet& p) {
                   return p.header.format == proto::PacketFormat::kTrailer;
                 })) >= count;
    });
  }
  // One multi-part frame with both components, then with range alone.
  void ExpectMultiPart(bool extended);
  // Packets for `ms` milliseconds.
  std::vector<Packet> During(int ms) {
    // The condition is false whatever arrives, so the full time passes. Tests use this to show
    // that nothing comes, and to drain what was still under way.
    return receiver_->Collect([](const std::vector<Packet>&) { return false; }, ms);
  }

  std::unique_ptr<GevDevice> device_;
  std::unique_ptr<GvcpClient> host_;
  std::unique_ptr<GvspReceiver> receiver_;
};

#define START(options, triggered) \
  KDGEV_IN_OWN_NAMESPACE();       \
  ASSERT_NO_FATAL_FAILURE(Run(options, triggered))

// The leader is asserted before it is read, and the length before the bytes are compared, because
// each later check relies on the one before. 0x01080001 is Mono8, so the data length equals width
// times height.
void ExpectPatternFrame(const Frame& f, std::uint32_t width = 64, std::uint32_t height = 48) {
  ASSERT_TRUE(f.leader) << "block " << f.blockId;
  EXPECT_EQ(f.leader->payloadType, proto::kPayloadImage);
  EXPECT_EQ(f.leader->image.width, width);
  EXPECT_EQ(f.leader->image.height, height);
  EXPECT_EQ(f.leader->image.pixelFormat, 0x01080001u);
  EXPECT_TRUE(f.trailer);
  ASSERT_EQ(f.data.size(), std::size_t{width} * height);
  EXPECT_EQ(FirstPatternMismatch(f.data.data(), f.data.size(), f.blockId), std::nullopt)
      << "block " << f.blockId;
}

TEST_F(DeviceStream, FramesCarryThePatternBetweenLeaderAndTrailer) {
  // Free-running, so the collection may end inside a fourth frame.
  START(StreamOptions(), false);
  const auto packets = Frames(3);
  const auto frames = Assemble(packets, kDataPerPacket);
  // Frames are keyed by block ID, and the cut one may be among them, hence at least three and not
  // exactly three.
  ASSERT_GE(frames.size(), 3u);
  for (const auto& [id, frame] : frames) {
    if (!frame.trailer) continue;  // the last, cut by the collection's end
    ExpectPatternFrame(frame);
    EXPECT_EQ(frame.dataPackets, kDataPackets);
  }
  for (const auto& p : packets) {
    EXPECT_FALSE(p.header.extendedId);
    // The received bytes are the UDP payload; adding the 28 header bytes makes them comparable
    // with the packet size.
    EXPECT_LE(p.bytes.size() + 28, kPacketSize);
  }
  EXPECT_EQ(frames.begin()->first, 1u);  // the first block ID
  // Stop ends the stream.
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  // Takes in packets sent before the stop took effect, so that the next check sees only what would
  // come after it.
  During(50);
  EXPECT_TRUE(During(100).empty());
}

TEST_F(DeviceStream, BlockIdsWrapInSixteenBitsAndRunOnExtended) {
  struct Case {
    bool extended;
    std::uint64_t first;
    std::vector<std::uint64_t> expected;
  };
  // With 16 bits 65535 is followed by 1, because 0 is not used as a block ID. Extended IDs have 64
  // bits and simply count on past 0xFFFFFFFF.
  const Case cases[] = {
      {false, 65534, {65534, 65535, 1, 2}},
      {true, 0xFFFFFFFEull, {0xFFFFFFFEull, 0xFFFFFFFFull, 0x100000000ull, 0x100000001ull}},
  };
  // Entered once for both cases; Run swaps the device inside it.
  KDGEV_IN_OWN_NAMESPACE();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extended ? "extended" : "16-bit");
    DeviceOptions options = StreamOptions();
    options.extendedIds = c.extended;
    options.firstBlockId = c.first;
    ASSERT_NO_FATAL_FAILURE(Run(options, true));
    std::vector<Packet> packets;
    // One trigger at a time, each frame collected before the next, so no trigger meets a frame
    // still being sent.
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      Trigger();
      auto more = Frames(1);
      packets.insert(packets.end(), more.begin(), more.end());
    }
    // The extended header is 20 bytes instead of 8, which leaves 528 of the 576 for data. Still
    // six packets, as 3072 / 528 is between 5 and 6.
    const std::size_t per = c.extended ? kPacketSize - 28 - 20 : kDataPerPacket;
    const auto frames = Assemble(packets, per);
    std::vector<std::uint64_t> ids;
    for (const auto& p : packets) {
      EXPECT_EQ(p.header.extendedId, c.extended);
      // IDs are taken from the leaders in order of arrival. The assembled map is sorted by ID and
      // would put 1 and 2 before 65534, hiding the order across the wrap.
      if (p.header.format == proto::PacketFormat::kLeader) ids.push_back(p.header.blockId);
    }
    EXPECT_EQ(ids, c.expected);
    for (const auto& [id, frame] : frames) ExpectPatternFrame(frame);
    ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  }
}

TEST_F(DeviceStream, ResendsAskedPacketsMarkedAndNamesWhatItNoLongerHas) {
  START(StreamOptions(), true);
  Trigger();
  const auto original = Frames(1);
  // Eight packets: the leader with packet ID 0, data 1 to 6, the trailer 7. Later lines use the
  // packet ID as an index into this vector.
  ASSERT_EQ(original.size(), kDataPackets + 2);
  const std::uint64_t block = original.front().header.blockId;
  proto::PacketResendCommand resend;
  resend.blockId = block;
  // Packets 2 and 3 are the second and third of the six data packets.
  resend.firstPacketId = 2;
  resend.lastPacketId = 3;
  ASSERT_FALSE(
      host_->Request(proto::Message::kPacketResend, proto::EncodePacketResend(resend), 10, 0));
  // The answer to a resend request comes on the stream channel. The request itself is sent without
  // asking for an acknowledgement, so getting none above is right.
  const auto again = receiver_->Collect([](const auto& p) { return p.size() >= 2; });
  ASSERT_EQ(again.size(), 2u);
  for (const auto& p : again) {
    EXPECT_EQ(p.header.status, proto::kStatusPacketResend);
    EXPECT_EQ(p.header.blockId, block);
    // Valid as an index because the packets arrived in order; the assertion after it checks just
    // that.
    const Packet& first = original[p.header.packetId];
    ASSERT_EQ(first.header.packetId, p.header.packetId);
    // The first two bytes of a GVSP packet are the status, which differs by design. The rest must
    // match the first sending byte for byte.
    EXPECT_EQ(Bytes(p.bytes.begin() + 2, p.bytes.end()),
              Bytes(first.bytes.begin() + 2, first.bytes.end()));
  }
  // The whole frame again, leader and trailer included ("to the end" as the last ID).
  resend.firstPacketId = 0;
  // The largest 24-bit packet ID. The device must stop at the trailer instead of reporting
  // millions of missing packets.
  resend.lastPacketId = 0xFFFFFF;
  host_->Request(proto::Message::kPacketResend, proto::EncodePacketResend(resend), 10, 0);
  const auto whole = Frames(1);
  // Collecting ends at the trailer, so a count of eight shows that leader and all data came before
  // it.
  EXPECT_EQ(whole.size(), kDataPackets + 2);
  ExpectPatternFrame(Assemble(whole, kDataPerPacket).at(block));

  // A block that was not sent. Each of the two packet IDs asked for is answered by a packet with
  // the unavailable status and no retransmission.
  resend.blockId = block + 100;
  resend.firstPacketId = 1;
  resend.lastPacketId = 2;
  host_->Request(proto::Message::kPacketResend, proto::EncodePacketResend(resend), 10, 0);
  const auto unavailable = receiver_->Collect([](const auto& p) { return p.size() >= 2; });
  ASSERT_EQ(unavailable.size(), 2u);
  EXPECT_EQ(unavailable[0].header.status, proto::kStatusPacketUnavailable);
  const auto s = device_->Statistics();
  EXPECT_EQ(s.resendRequests, 3u);
  // Two from the first request and eight from the second, ten in all. The two unavailable answers
  // are counted apart.
  EXPECT_EQ(s.packetsResent, 2u + kDataPackets + 2);
  EXPECT_EQ(s.packetsUnavailable, 2u);
}

TEST_F(DeviceStream, FiresATestPacketOfTheAskedSize) {
  START(StreamOptions(), true);
  // The packet size changes only between acquisitions.
  EXPECT_EQ(host_->WriteReg(bs::StreamRegister(0, bs::kStreamPacketSizeOffset), 1400),
            proto::kStatusBusy);
  // The same register accepts the new size once acquisition is stopped.
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  ASSERT_EQ(host_->WriteReg(bs::StreamRegister(0, bs::kStreamPacketSizeOffset),
                            bs::kPacketSizeFireTest | bs::kPacketSizeDoNotFragment | 1400),
            0);
  const auto packets = receiver_->Collect([](const auto& p) { return !p.empty(); });
  // One packet from the two writes: the refused one did not have the fire bit set.
  ASSERT_EQ(packets.size(), 1u);
  // 1400 counts the IP and UDP headers, so 1372 bytes reach the socket.
  EXPECT_EQ(packets[0].bytes.size(), 1400u - 28);
  // The fire bit clears itself; size and don't-fragment stay.
  EXPECT_EQ(host_->ReadReg(bs::StreamRegister(0, bs::kStreamPacketSizeOffset)),
            bs::kPacketSizeDoNotFragment | 1400);
}

// When the kernel took the first leader and the first trailer that came within `timeoutMs`.
struct FrameArrival {
  // Stays empty until such a packet was seen, so a test can tell a timeout from a time.
  std::optional<std::chrono::nanoseconds> leader, trailer;
};
// Uses the kernel's receive time and not the moment this thread woke up, so a late reader does not
// distort the spacing. Only the difference between the two stamps is meaningful; the deadline runs
// on another clock.
FrameArrival TimeOneFrame(int fd, int timeoutMs) {
  FrameArrival arrival;
  // Larger than any UDP datagram, so nothing is cut off.
  Bytes buffer(70000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!arrival.trailer && std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd, POLLIN, 0};
    // Waits in steps of 10 ms, so the deadline is looked at again even when nothing arrives.
    if (poll(&wait, 1, 10) <= 0) continue;
    const long size = recv(fd, buffer.data(), buffer.size(), 0);
    // SIOCGSTAMPNS reports the stamp of the packet last received from this socket, so it has to
    // follow the recv of the same packet.
    timespec stamp{};
    if (size <= 0 || ioctl(fd, SIOCGSTAMPNS, &stamp) != 0) continue;
    const auto packet = proto::DecodeGvsp(buffer.data(), static_cast<std::size_t>(size));
    if (!packet) continue;
    const auto at = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
    if (packet->format == proto::PacketFormat::kLeader && !arrival.leader) arrival.leader = at;
    // A trailer counts only after a leader, so one left from an earlier frame cannot end the
    // measurement.
    if (packet->format == proto::PacketFormat::kTrailer && arrival.leader) arrival.trailer = at;
  }
  return arrival;
}

// SCPD in timestamp ticks (nanoseconds here) between every two packets of a frame, at most
// 10 ms each: a frame of leader, six data packets and trailer takes at least seven of them.
TEST_F(DeviceStream, PacketDelaySpacesAFramesPackets) {
  START(StreamOptions(), true);
  // At 1 GHz a tick is a nanosecond, and 2000000 ticks are the 2 ms of the first case.
  ASSERT_EQ(host_->ReadReg(bs::kTimestampFrequencyLow), 1000000000u);
  struct Case {
    std::uint32_t ticks;
    std::chrono::nanoseconds gap;
  };
  // 0xFFFFFFFF ticks would be about 4.3 s for each gap and the frame would outlast the two-second
  // limit. It passes only with the device's cap on the delay.
  for (const Case c : {Case{2000000, std::chrono::milliseconds(2)},
                       Case{0xFFFFFFFF, GvspSender::kLongestPacketDelay}}) {
    SCOPED_TRACE(c.ticks);
    // Accepted while acquisition runs, unlike the packet size.
    ASSERT_EQ(host_->WriteReg(bs::StreamRegister(0, bs::kStreamPacketDelayOffset), c.ticks), 0);
    Trigger();
    const auto arrival = TimeOneFrame(receiver_->Fd(), 2000);
    ASSERT_TRUE(arrival.leader && arrival.trailer);
    // Eight packets have seven gaps. Nine tenths of them are demanded as tolerance: 12.6 ms of 14
    // ms for the first case, 63 ms of 70 ms for the capped one.
    EXPECT_GE(*arrival.trailer - *arrival.leader, (kDataPackets + 1) * c.gap * 9 / 10);
  }
}

// With each fault at fraction 1 one triggered frame shows exactly that fault.
TEST_F(DeviceStream, EveryPacketFaultDoesWhatItSays) {
  using Check = std::function<void(const std::vector<Packet>&, std::uint64_t block)>;
  // Packet IDs in the order of arrival, for the reorder case.
  const auto ids = [](const std::vector<Packet>& packets) {
    std::vector<std::uint32_t> out;
    for (const auto& p : packets) out.push_back(p.header.packetId);
    return out;
  };
  // Leader, six data packets and trailer: eight.
  const std::size_t normal = kDataPackets + 2;
  struct Case {
    const char* name;
    double FaultOptions::*fraction;
    Check check;
  };
  // Each case names a fraction through a pointer to member, so the loop below can set that one
  // field and leave the other faults as they are. The checks get the packets and the block ID the
  // frame should have.
  const Case cases[] = {
      {"drop", &FaultOptions::drop,
       [](const auto& packets, std::uint64_t) { EXPECT_TRUE(packets.empty()); }},
      {"duplicate", &FaultOptions::duplicate,
       [&](const auto& packets, std::uint64_t) {
         // Sixteen packets, each directly followed by its copy. The even count lets the loop step
         // in pairs without leaving the vector.
         ASSERT_EQ(packets.size(), 2 * normal);
         for (std::size_t i = 0; i < packets.size(); i += 2) {
           EXPECT_EQ(packets[i].bytes, packets[i + 1].bytes);
         }
       }},
      {"reorder", &FaultOptions::reorder,
       [&](const auto& packets, std::uint64_t) {
         auto order = ids(packets);
         ASSERT_EQ(order.size(), normal);
         // Something must be out of place, yet after sorting the IDs must be exactly 0 to 7:
         // reordering neither loses nor repeats a packet.
         EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
         std::sort(order.begin(), order.end());
         for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
       }},
      {"truncate", &FaultOptions::truncate,
       [&](const auto& packets, std::uint64_t) {
         ASSERT_EQ(packets.size(), normal);
         // Packet 1 is the first data packet, cut from 540 to 270 bytes.
         EXPECT_EQ(packets[1].header.payloadSize, kDataPerPacket / 2);
       }},
      {"oversize", &FaultOptions::oversize,
       [&](const auto& packets, std::uint64_t) {
         ASSERT_EQ(packets.size(), normal);
         // 64 bytes above the packet size: 640 with the IP and UDP headers.
         EXPECT_EQ(packets[1].bytes.size() + 28, kPacketSize + 64);
       }},
      {"wrong block ID", &FaultOptions::wrongBlockId,
       [&](const auto& packets, std::uint64_t block) {
         ASSERT_EQ(packets.size(), normal);
         // Leader, data and trailer are all shifted alike: block 1 arrives as 129.
         for (const auto& p : packets) EXPECT_EQ(p.header.blockId, block + 0x80);
       }},
      {"lying leader", &FaultOptions::lieLeader,
       [&](const auto& packets, std::uint64_t) {
         ASSERT_EQ(packets.size(), normal);
         const auto leader =
             proto::DecodeLeader(packets[0].header.payload, packets[0].header.payloadSize);
         ASSERT_TRUE(leader);
         // Twice the true 64 x 48 in both directions, while the packet count stays that of the
         // real image.
         EXPECT_EQ(leader->image.width, 128u);
         EXPECT_EQ(leader->image.height, 96u);
       }},
  };
  KDGEV_IN_OWN_NAMESPACE();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceOptions options = StreamOptions();
    // The member pointer is read from the case first and then applied to the options' faults.
    options.faults.*c.fraction = 1.0;
    ASSERT_NO_FATAL_FAILURE(Run(options, true));
    Trigger();
    // Collects by time and not by trailers: the drop case has no trailer to wait for, and with
    // duplicates the first trailer would end the collection before its copy. The block ID is 1
    // because each case starts a new device.
    c.check(During(250), 1);
    ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  }
}

// Chunks: the image as the first chunk, then timestamp and block ID, each [data][ID][length].
TEST_F(DeviceStream, ChunksFollowTheImageTaggedAndNamedInTheTrailer) {
  START(StreamOptions(), true);
  // Run has started acquisition already. It is stopped here so that the payload layout changes
  // between acquisitions.
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  ASSERT_EQ(host_->WriteReg(reg::kChunkModeActive, 1), 0);
  // 40 is three 8-byte tags (chunk ID and length) plus 8 bytes each for timestamp and block ID.
  EXPECT_EQ(host_->ReadReg(reg::kPayloadSize), kImageSize + 40);
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStart, 1), 0);
  Trigger();
  const auto packets = Frames(1);
  ASSERT_FALSE(packets.empty());
  // The device is triggered, so nothing follows the trailer and it is the last packet.
  const auto trailer =
      proto::DecodeTrailer(packets.back().header.payload, packets.back().header.payloadSize);
  ASSERT_TRUE(trailer);
  EXPECT_EQ(trailer->payloadType, proto::kPayloadImage | proto::kPayloadChunksFlag);
  EXPECT_EQ(trailer->chunkLayoutId, reg::kChunkLayoutId);
  const auto frames = Assemble(packets, kDataPerPacket);
  ASSERT_EQ(frames.size(), 1u);
  const Frame& f = frames.begin()->second;
  ASSERT_TRUE(f.leader);
  EXPECT_EQ(f.leader->payloadType, proto::kPayloadImage | proto::kPayloadChunksFlag);
  ASSERT_EQ(f.data.size(), kImageSize + 40);
  EXPECT_EQ(FirstPatternMismatch(f.data.data(), kImageSize, f.blockId), std::nullopt);
  // Reads a big-endian number of the given width: each step moves the value up a byte and adds the
  // next one.
  const auto word = [&f](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | f.data[at + static_cast<std::size_t>(i)];
    return v;
  };
  // Walked from the end, as a chunk parser does.
  EXPECT_EQ(word(kImageSize + 32, 4), reg::kFrameIdChunkId);
  // A tag stands behind its data, so the last 8 bytes are read first and their length leads back
  // to the next tag. With the image ending at 3072, the block ID lies at 3096 and its tag at 3104,
  // the timestamp at 3080 and its tag at 3088, and the image's tag at 3072.
  EXPECT_EQ(word(kImageSize + 36, 4), 8u);
  EXPECT_EQ(word(kImageSize + 24, 8), f.blockId);
  EXPECT_EQ(word(kImageSize + 16, 4), reg::kTimestampChunkId);
  // The chunk repeats the leader's timestamp, so both must come from the same moment.
  EXPECT_EQ(word(kImageSize + 8, 8), f.leader->timestamp);
  EXPECT_EQ(word(kImageSize, 4), reg::kImageChunkId);
  // The image's own tag gives 3072, which leads back to offset 0.
  EXPECT_EQ(word(kImageSize + 4, 4), kImageSize);
}

// Multi-part: intensity and range as two parts, each packet of one part at its offset.
TEST_F(DeviceStream, MultiPartFramesCarryEachEnabledComponent) {
  KDGEV_IN_OWN_NAMESPACE();
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "extended IDs" : "16-bit IDs");
    DeviceOptions options = StreamOptions();
    options.extendedIds = extended;
    // A fresh device for each ID width, so the component settings left by the first pass do not
    // reach the second.
    ASSERT_NO_FATAL_FAILURE(Run(options, true));
    ExpectMultiPart(extended);
  }
}

void DeviceStream::ExpectMultiPart(bool extended) {
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  // The selector goes first: the enable register acts on the component selected at that moment.
  // The order within the request matters.
  ASSERT_EQ(host_->WriteRegs(
                {{reg::kComponentSelector, reg::kComponentRange}, {reg::kComponentEnable, 1}}),
            0);
  struct Case {
    bool intensity;
    std::vector<std::uint32_t> components;
  };
  // The numbers are component IDs in the order of the parts, 0 for intensity and 1 for range. In
  // the second case part 0 is therefore component 1.
  const Case cases[] = {{true, {0, 1}}, {false, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intensity ? "both" : "range alone");
    ASSERT_EQ(host_->WriteRegs({{reg::kComponentSelector, reg::kComponentIntensity},
                                {reg::kComponentEnable, c.intensity ? 1u : 0u}}),
              0);
    // Range takes two bytes per pixel: 6144 alone, 9216 together with the 3072 of intensity.
    const std::size_t rangeSize = kImageSize * 2;
    EXPECT_EQ(host_->ReadReg(reg::kPayloadSize), rangeSize + (c.intensity ? kImageSize : 0));
    ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStart, 1), 0);
    Trigger();
    const auto packets = Frames(1);
    ASSERT_GE(packets.size(), 3u);
    const auto leader =
        proto::DecodeLeader(packets[0].header.payload, packets[0].header.payloadSize);
    ASSERT_TRUE(leader);
    EXPECT_EQ(leader->payloadType, proto::kPayloadMultiPart);
    ASSERT_EQ(leader->partCount, c.components.size());
    std::vector<Bytes> parts(leader->partCount);
    // Each part gets the length announced in the leader, so the copies below are checked against
    // the leader's own claim.
    for (std::size_t k = 0; k < leader->partCount; ++k) parts[k].resize(leader->parts[k].length);
    for (const auto& p : packets) {
      // Skips leader and trailer; what remains carries part ID and offset.
      if (p.header.format != proto::PacketFormat::kMultiPart) continue;
      const auto data = proto::DecodeMultiPartData(p.header.payload, p.header.payloadSize);
      ASSERT_TRUE(data);
      ASSERT_LT(data->partId, parts.size());
      // This and the part ID check come before the copy, which would otherwise write outside the
      // part's buffer.
      ASSERT_LE(data->offset + data->size, parts[data->partId].size());
      // Placed by offset and not by arrival, so the order of the packets does not matter.
      std::memcpy(parts[data->partId].data() + data->offset, data->data, data->size);
    }
    const std::uint64_t block = packets[0].header.blockId;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const bool range = c.components[k] == reg::kComponentRange;
      EXPECT_EQ(leader->parts[k].image.pixelFormat, range ? reg::kRangePixelFormat : 0x01080001u);
      EXPECT_EQ(leader->parts[k].dataType, range ? reg::kPart3DImage : reg::kPart2DImage);
      // Every field of every part entry: the leader fills more than one packet slot's worth.
      const auto& image = leader->parts[k].image;
      EXPECT_EQ(image.width, 64u);
      EXPECT_EQ(image.height, 48u);
      EXPECT_EQ(image.offsetX + image.offsetY + image.paddingX, 0u);
      EXPECT_EQ(leader->parts[k].sourceId + leader->parts[k].regionId, 0);
      EXPECT_EQ(packets[0].header.extendedId, extended);
      // The buffer was sized from the leader, so this compares the announced length with the true
      // one.
      EXPECT_EQ(parts[k].size(), range ? rangeSize : kImageSize);
      // Each part's pattern starts at block ID plus component ID. In block 1 intensity starts at 1
      // and range at 2, so swapped parts would show as a mismatch.
      EXPECT_EQ(FirstPatternMismatch(parts[k].data(), parts[k].size(), block + c.components[k]),
                std::nullopt)
          << "part " << k;
    }
    ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  }
  // One component stays enabled.
  ASSERT_EQ(host_->WriteReg(reg::kComponentSelector, reg::kComponentRange), 0);
  // Range is the last one enabled after the second case, so switching it off is refused.
  EXPECT_EQ(host_->ReadReg(reg::kComponentEnable), 1u);
  EXPECT_EQ(host_->WriteReg(reg::kComponentEnable, 0), proto::kStatusInvalidParameter);
}

// ExposureEnd after each frame on the message channel, sent again until acknowledged.
TEST_F(DeviceStream, EventsComeOnTheMessageChannelUntilAcknowledged) {
  START(StreamOptions(), true);
  std::string error;
  // Port 0 lets the kernel choose a free port, which is then written to the device below.
  const UdpSocket messages = UdpSocket::Bind({kHost, 0}, false, error);
  // Destination, port and a 300 ms timeout are set before the notification is switched on, so the
  // first event already has somewhere to go.
  ASSERT_EQ(host_->WriteRegs({{bs::kMessageDestination, kHost},
                              {bs::kMessagePort, messages.Local().port},
                              {bs::kMessageTimeout, 300},
                              {reg::kEventNotification, 1}}),
            0);
  EXPECT_TRUE(host_->ReadReg(bs::kGvcpCapability) & bs::kCapEventData);
  // Every datagram of the message channel for `ms`, decoded.
  const auto receive = [&messages](int ms) {
    // Keeps the raw bytes beside the decoded command, so that repeated sends can be compared
    // whole.
    std::vector<std::pair<proto::GvcpCommand, Bytes>> out;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::uint8_t buffer[600];
    while (std::chrono::steady_clock::now() < until) {
      Endpoint from;
      // Waits at most 10 ms at a time, which keeps the total close to the time asked for.
      const long size = messages.Receive(buffer, sizeof buffer, from, 10);
      if (size <= 0) continue;
      Bytes bytes(buffer, buffer + size);
      const auto command = proto::DecodeCommand(bytes.data(), bytes.size());
      if (command) out.emplace_back(*command, std::move(bytes));
    }
    return out;
  };

  Trigger();
  // 200 ms is shorter than the 300 ms timeout, so exactly the first send is seen and there is time
  // left to acknowledge it.
  auto got = receive(200);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first.message, proto::Message::kEventData);
  EXPECT_TRUE(got[0].first.flags & proto::kFlagAckRequired);
  const auto event =
      proto::DecodeEventData(got[0].second.data() + 8, got[0].first.payloadSize, false);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->eventId, reg::kExposureEndEventId);
  EXPECT_EQ(event->blockId, 1u);
  ASSERT_EQ(event->data.size(), 16u);
  // The data is two big-endian 8-byte numbers, so the lowest byte of block ID 1 is the last of the
  // 16.
  EXPECT_EQ(event->data[15], 1);  // the block ID, after the timestamp
  // Carries the event's request ID, by which the device can tell which event is acknowledged.
  const Bytes ack = proto::EncodeAck(proto::Message::kEventDataAck, 0, got[0].first.requestId, {});
  // The acknowledgement goes to the port the device sends its events from, not to the GVCP port.
  const auto source = static_cast<std::uint16_t>(device_->Register(bs::kMessageSourcePort));
  messages.SendTo(ack.data(), ack.size(), {kDevice, source});
  // 500 ms is well past the 300 ms timeout, so a repeated send would have been caught.
  EXPECT_TRUE(receive(500).empty());  // acknowledged: never again

  // Unacknowledged: the first send and two retries, then it gives up.
  Trigger();
  // Sends are due at about 0, 300 and 600 ms. Waiting until 1100 ms also covers 900 ms, where a
  // fourth would come.
  got = receive(1100);
  ASSERT_EQ(got.size(), 3u);
  // The repeats are identical to the last byte, request ID included, so a host can recognise them
  // as the same event.
  EXPECT_EQ(got[1].second, got[0].second);
  EXPECT_EQ(got[2].second, got[0].second);
  const auto s = device_->Statistics();
  // Counts events and not datagrams: two events, although four datagrams went out.
  EXPECT_EQ(s.eventsSent, 2u);
  EXPECT_EQ(s.eventsAcknowledged, 1u);
  EXPECT_EQ(s.eventsUnacknowledged, 1u);
}

TEST_F(DeviceStream, ActionCommandsWithItsKeysFireItsTrigger) {
  START(StreamOptions(), true);
  // The trigger listens to the action signal from here on; no software trigger is used in this
  // test.
  ASSERT_EQ(host_->WriteRegs({{reg::kTriggerSource, reg::kTriggerSourceAction0},
                              {bs::kActionDeviceKey, 0x1234},
                              {reg::kActionGroupKey, 7},
                              {reg::kActionGroupMask, 0x6}}),
            0);
  struct Case {
    const char* what;
    proto::ActionCommand action;
    bool fires;
  };
  // Device key and group key must be equal, and the masks must share a bit: 0x2 and 0x6 share 0x2,
  // while 0x1 and 0x6 share none. Each failing case changes just one value.
  const Case cases[] = {
      {"its keys, broadcast", {0x1234, 7, 0x2, std::nullopt}, true},
      {"another device key", {0x1235, 7, 0x2, std::nullopt}, false},
      {"another group key", {0x1234, 8, 0x2, std::nullopt}, false},
      {"no common mask bit", {0x1234, 7, 0x1, std::nullopt}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto answer =
        host_->Request(proto::Message::kAction, proto::EncodeAction(c.action), 200,
                       proto::kFlagAckRequired, Endpoint{0x7FFFFFFF, proto::kGvcpPort});
    // Silence suits a broadcast, where each device that is not meant would otherwise answer too.
    EXPECT_EQ(answer.has_value(), c.fires);  // an action for others is not answered
    EXPECT_EQ(During(200).empty(), !c.fires);
  }
  // Confirms that one of the four commands fired, the first.
  EXPECT_EQ(device_->Statistics().actionsFired, 1u);
}

TEST_F(DeviceStream, LosingControlStopsTheStream) {
  DeviceOptions options = StreamOptions();
  // Short, so that the silence of 800 ms below is more than twice the timeout.
  options.heartbeatTimeoutMs = 300;
  START(options, false);
  // Shows first that the stream was running; without it the empty result at the end would prove
  // nothing.
  EXPECT_FALSE(Frames(2).empty());
  // The host falls silent: control goes, and with it the stream and its destination.
  During(800);
  // Nothing was sent on the control channel meanwhile: receiving the stream does not count as a
  // heartbeat.
  EXPECT_FALSE(device_->Controller());
  EXPECT_TRUE(During(100).empty());
  // Cleared along with control, so the next controlling host has to set its own destination.
  EXPECT_EQ(device_->Register(bs::StreamRegister(0, bs::kStreamDestinationOffset)), 0u);
}

TEST_F(DeviceStream, GeometryIsLockedWhileAcquiringAndFollowsAfter) {
  START(StreamOptions(), true);
  // Refused even though no frame has been triggered: being started is enough for the lock.
  EXPECT_EQ(host_->WriteReg(reg::kWidth, 32), proto::kStatusBusy);
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStop, 1), 0);
  // Accepted after the stop, both in one request.
  ASSERT_EQ(host_->WriteRegs({{reg::kWidth, 32}, {reg::kHeight, 20}}), 0);
  // 32 x 20 at one byte per pixel.
  EXPECT_EQ(host_->ReadReg(reg::kPayloadSize), 640u);
  ASSERT_EQ(host_->WriteReg(reg::kAcquisitionStart, 1), 0);
  Trigger();
  // 640 bytes need two data packets, 540 and 100, so the last one is again partly filled.
  const auto frames = Assemble(Frames(1), kDataPerPacket);
  ASSERT_EQ(frames.size(), 1u);
  ExpectPatternFrame(frames.begin()->second, 32, 20);
}

}  // namespace

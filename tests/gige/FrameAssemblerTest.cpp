// The receiver's frame assembly, packet by packet, without a network: whole frames, every way
// a packet can disagree with its frame, and buffers sized exactly so that a write outside one
// is an address-sanitizer error.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/GvcpStatus.h"
#include "protocol/Gvsp.h"
#include "stream/FrameAssembler.h"

namespace kdgige {
namespace {

using namespace protocol;
using Bytes = std::vector<std::uint8_t>;
using Clock = FrameAssembler::Clock;

// The assembler takes the packet size with its header, so the header is added to the data bytes
// wanted per packet. The extended-ID test adds the longer header instead.
constexpr std::size_t kPacketSize = 1000 + kGvspHeaderSize;  // 1000 data bytes a packet

// The buffer side of the assembler, with a fixed number of heap buffers. Acquire moves one from
// free to held and nothing here moves it back, so a test gets `count` frames unless it refills
// free itself. Each delivered frame's info and bytes go to frames and data at the same index.
struct Sink : FrameSink {
  explicit Sink(std::size_t size, int count = 2) {
    for (int i = 0; i < count; ++i) free.push_back(std::make_unique<std::uint8_t[]>(size));
    bufferSize = size;
  }
  bool Acquire(Target& t) override {
    // An empty free list is how a test brings about an underrun.
    if (free.empty()) return false;
    // Moving the unique_ptr does not move the bytes, so the pointer handed out below stays valid
    // while held grows.
    held.push_back(std::move(free.back()));
    free.pop_back();
    t = {held.back().get(), bufferSize, held.back().get()};
    return true;
  }
  void Deliver(const Target& t, const FrameInfo& f) override {
    frames.push_back(f);
    // sizeFilled is a count of bytes received, not an extent. With packet 2 of 3 missing it is
    // 1500, so the copy takes packet 1 and 500 bytes of the gap, and nothing of packet 3. Only a
    // whole frame's data can be checked byte by byte.
    data.emplace_back(t.data, t.data + f.sizeFilled);
  }
  // Only counted: the buffer stays in held, so at the end deliveries plus releases can be compared
  // with the number of buffers acquired.
  void Release(const Target&) override { ++released; }

  std::size_t bufferSize;
  std::vector<std::unique_ptr<std::uint8_t[]>> free, held;
  std::vector<FrameInfo> frames;
  std::vector<Bytes> data;
  int released = 0;
};

// Encodes packets as a device would and hands them straight to the assembler. The clock moves only
// when a test adds to now, so timeouts are tested without sleeping. extended and status go into
// every later packet until a test changes them.
struct Sender {
  FrameAssembler& assembler;
  bool extended = false;
  Clock::time_point now = Clock::now();
  std::uint16_t status = 0;

  void Send(std::uint64_t block, PacketFormat format, std::uint32_t id, const Bytes& payload) {
    GvspPacket p;
    p.blockId = block;
    p.packetId = id;
    p.format = format;
    p.extendedId = extended;
    p.status = status;
    // Sized for the longer header first, then cut to the length actually written, so the payload
    // follows directly in both ID modes.
    Bytes datagram(kGvspExtendedHeaderSize);
    datagram.resize(WriteGvspHeader(p, datagram.data()));
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    assembler.OnPacket(datagram.data(), datagram.size(), now);
  }
  void Leader(std::uint64_t block, std::uint32_t width, std::uint32_t height) {
    // Qualified because inside Sender the plain name finds the method, not the type.
    protocol::Leader l;
    l.image = {0x01080001, width, height, 0, 0, 0, 0};
    // Derived from the block ID so that a test can tell which leader a timestamp came from: block
    // 7 gives 70.
    l.timestamp = block * 10;
    Send(block, PacketFormat::kLeader, 0, EncodeLeader(l));
  }
  void Data(std::uint64_t block, std::uint32_t id, std::size_t size, std::uint8_t fill) {
    Send(block, PacketFormat::kPayload, id, Bytes(size, fill));
  }
  // The ID is one past the last data packet: 4 after three data packets, 2 when the frame fits in
  // one.
  void Trailer(std::uint64_t block, std::uint32_t id) {
    protocol::Trailer t;
    Send(block, PacketFormat::kTrailer, id, EncodeTrailer(t));
  }
  // A whole 2500-byte frame (100 x 25 Mono8): packets of 1000, 1000 and 500 bytes.
  void Frame(std::uint64_t block, std::uint32_t skip = 0) {
    Leader(block, 100, 25);
    for (std::uint32_t id = 1; id <= 3; ++id) {
      // Data IDs start at 1, so the default skip of 0 leaves nothing out. Each packet is filled
      // with its own ID, which shows later which packet wrote a byte.
      if (id != skip) Data(block, id, id == 3 ? 500 : 1000, static_cast<std::uint8_t>(id));
    }
    Trailer(block, 4);
  }
};

TEST(FrameAssembler, WholeFramesLandAtTheirOffsets) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Frame(7);
  ASSERT_EQ(sink.frames.size(), 1u);
  const FrameInfo& f = sink.frames[0];
  EXPECT_FALSE(f.incomplete);
  EXPECT_EQ(f.blockId, 7u);
  EXPECT_EQ(f.timestamp, 70u);
  EXPECT_EQ(f.image.width, 100u);
  EXPECT_EQ(f.sizeFilled, 2500u);
  // Packet n starts at byte (n - 1) * 1000: byte 999 is the last of packet 1, byte 1000 the first
  // of packet 2, and byte 2499 the last of packet 3.
  EXPECT_EQ(sink.data[0][999], 1);
  EXPECT_EQ(sink.data[0][1000], 2);
  EXPECT_EQ(sink.data[0][2499], 3);
  EXPECT_EQ(a.Counters().framesComplete, 1u);
  // Five datagrams went in, but the leader and the trailer are not part of this count.
  EXPECT_EQ(a.Counters().packetsReceived, 3u);
}

TEST(FrameAssembler, AMissingPacketFlagsTheFrameIncomplete) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Frame(1, /*skip=*/2);
  EXPECT_TRUE(sink.frames.empty());  // waits a little for a late packet
  // Moved by exactly the grace time, so the limit itself must already count as expired.
  s.now += FrameAssembler::kTrailerGrace;
  a.OnIdle(s.now);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_TRUE(sink.frames[0].incomplete);
  // Packets 1 and 3: 1000 + 500 bytes.
  EXPECT_EQ(sink.frames[0].sizeFilled, 1500u);
  EXPECT_EQ(a.Counters().packetsMissing, 1u);
  EXPECT_EQ(a.Counters().framesIncomplete, 1u);
}

TEST(FrameAssembler, ALatePacketWithinTheGraceCompletesTheFrame) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Frame(1, /*skip=*/3);
  // The trailer is already in, so this packet alone ends the frame; neither OnIdle nor a later
  // packet is needed.
  s.Data(1, 3, 500, 3);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].incomplete);
}

TEST(FrameAssembler, PacketsThatDisagreeAreDroppedAndCounted) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Leader(1, 100, 25);
  s.Data(1, 1, 999, 9);   // short, and not the last packet
  s.Data(1, 3, 1000, 9);  // the last packet must hold 500
  s.Data(1, 4, 500, 9);   // past the frame's three packets
  s.Data(1, 0, 1000, 9);  // packet ID 0 is the leader's
  s.Data(2, 1, 1000, 9);  // no such block in progress
  // The refused packets above must leave no mark: had the short packet 1 or the long packet 3 been
  // noted as received, the good ones would count as duplicates here and the frame would miss their
  // data.
  s.Data(1, 1, 1000, 1);
  s.Data(1, 1, 1000, 7);  // again: not written twice
  s.Data(1, 2, 1000, 2);
  s.Data(1, 3, 500, 3);
  s.Trailer(1, 4);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].incomplete);
  EXPECT_EQ(sink.data[0][0], 1);
  // Read again after the junk packet below, so Counters has to give a reference to the live
  // counters and not a copy.
  const StreamCounters& c = a.Counters();
  EXPECT_EQ(c.packetsWrongSize, 2u);
  EXPECT_EQ(c.packetsOutside, 2u);
  EXPECT_EQ(c.packetsUnknownBlock, 1u);
  EXPECT_EQ(c.packetsDuplicate, 1u);
  // Three bytes are too few for a GVSP header, so there is no block or packet ID to judge the
  // datagram by.
  const std::uint8_t junk[] = {1, 2, 3};
  a.OnPacket(junk, sizeof junk, s.now);
  EXPECT_EQ(c.packetsMalformed, 1u);
}

TEST(FrameAssembler, ALeaderBiggerThanTheBufferNeverWritesPastIt) {
  Sink sink(1500);  // exactly sized: ASan reports any byte written beyond
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Frame(1);
  a.OnIdle(s.now + FrameAssembler::kTrailerGrace);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_TRUE(sink.frames[0].incomplete);
  EXPECT_EQ(sink.frames[0].sizeFilled, 1000u);
  // Packet 2 would cover bytes 1000 to 1999 and packet 3 bytes 2000 to 2499. Packet 2 is refused
  // whole, not cut to the 500 bytes that still fit, which is why sizeFilled stays at 1000.
  EXPECT_EQ(a.Counters().packetsOutside, 2u);
}

TEST(FrameAssembler, ALostTrailerEndsTheFrameIncompleteAtTheNextLeader) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Leader(1, 100, 25);
  for (std::uint32_t id = 1; id <= 3; ++id) s.Data(1, id, id == 3 ? 500 : 1000, 1);
  // No resend callback is set here, so frame 1 is not held back for its trailer: block 2's leader
  // ends it. With a callback the trailer would be asked for first.
  s.Frame(2);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_TRUE(sink.frames[0].incomplete);  // every byte, but the device never said it ended
  EXPECT_FALSE(sink.frames[1].incomplete);
}

TEST(FrameAssembler, LostFramesUnderrunsAndTheBlockIdWrap) {
  Sink sink(2500, 1);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Frame(65534);
  s.Frame(65535);  // no buffer left: an underrun
  EXPECT_EQ(a.Counters().framesUnderrun, 1u);
  // The sink does not recycle buffers, so each further frame needs a new one.
  sink.free.push_back(std::make_unique<std::uint8_t[]>(2500));
  s.Frame(1);  // 16-bit IDs skip 0: nothing lost across the wrap
  sink.free.push_back(std::make_unique<std::uint8_t[]>(2500));
  s.Frame(2);
  sink.free.push_back(std::make_unique<std::uint8_t[]>(2500));
  s.Frame(5);  // 3 and 4 never came
  // The underrun at 65535 counts as one lost frame and the missing blocks 3 and 4 as two more. The
  // step from 65535 to 1 adds none. Blocks 65534, 1, 2 and 5 are the four delivered.
  EXPECT_EQ(a.Counters().framesLost, 1u + 2u);
  EXPECT_EQ(sink.frames.size(), 4u);
}

TEST(FrameAssembler, ExtendedIdsAndAFrameInOnePacket) {
  Sink sink(16);
  FrameAssembler a(sink, 1000 + kGvspExtendedHeaderSize);
  Sender s{a, true};
  // Wider than 32 bits, so an ID cut to 16 or 32 bits anywhere on the way would fail the
  // comparison below.
  const std::uint64_t block = 0x123456789ABCull;
  s.Leader(block, 4, 4);
  // The whole 4 x 4 frame is 16 bytes, so packet 1 is also the last one and may be shorter than
  // 1000.
  s.Data(block, 1, 16, 5);
  s.Trailer(block, 2);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].incomplete);
  EXPECT_EQ(sink.frames[0].blockId, block);
  EXPECT_EQ(sink.frames[0].sizeFilled, 16u);
}

TEST(FrameAssembler, AStalledFrameIsDeliveredAfterTheInactivityTimeButAnIdleStreamIsNot) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.now += std::chrono::seconds(10);  // a triggered camera's quiet time: nothing in progress
  a.OnIdle(s.now);
  EXPECT_TRUE(sink.frames.empty());
  s.Leader(1, 100, 25);
  s.Data(1, 1, 1000, 1);
  // s.now stays at the time of the last packet, so both calls measure from there: after half the
  // time the frame is still open, after all of it the frame goes out without its trailer.
  a.OnIdle(s.now + FrameAssembler::kInactivity / 2);
  EXPECT_TRUE(sink.frames.empty());
  a.OnIdle(s.now + FrameAssembler::kInactivity);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_TRUE(sink.frames[0].incomplete);
}

TEST(FrameAssembler, MultiPartDataLandsInsideItsPartOnly) {
  Sink sink(3000);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  Leader l;
  l.payloadType = kPayloadMultiPart;
  l.partCount = 2;
  l.parts[0].length = 1000;
  l.parts[1].length = 2000;
  s.Send(3, PacketFormat::kLeader, 0, EncodeLeader(l));
  const auto part = [&](std::uint32_t id, std::uint8_t index, std::uint64_t offset,
                        std::size_t size) {
    // Room for the part header, then data bytes of index + 1: part 0 is filled with 1 and part 1
    // with 2.
    Bytes payload(kMultiPartDataHeaderSize + size, static_cast<std::uint8_t>(index + 1));
    WriteMultiPartDataHeader({index, 0, offset, nullptr, 0}, payload.data());
    s.Send(3, PacketFormat::kMultiPart, id, payload);
  };
  // The parts are filled exactly: 992 + 8 = 1000 bytes and 992 + 992 + 16 = 2000. Offsets count
  // from the start of the part, so part 1 at offset 0 lands at byte 1000 of the buffer.
  part(1, 0, 0, 992);
  part(2, 0, 992, 8);
  part(3, 1, 0, 992);
  part(4, 1, 992, 992);
  part(5, 1, 1984, 16);
  part(6, 1, 1990, 16);  // past its part's end
  part(6, 2, 0, 16);     // no third part
  // Both refused packets carried ID 6. The frame has five data packets, so 6 is the trailer's own
  // ID and must still be free for it.
  s.Trailer(3, 6);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].incomplete);
  ASSERT_EQ(sink.frames[0].partCount, 2u);
  EXPECT_EQ(sink.frames[0].parts[1].offset, 1000u);
  EXPECT_EQ(sink.data[0][999], 1);
  EXPECT_EQ(sink.data[0][1000], 2);
  // The range 1990 + 16 = 2006 passes the part's 2000 bytes and counts as outside; an index with
  // no such part counts as malformed. Neither makes the frame incomplete.
  EXPECT_EQ(a.Counters().packetsOutside, 1u);
  EXPECT_EQ(a.Counters().packetsMalformed, 1u);
}

TEST(FrameAssembler, GapsAreAskedForAgainAndResentPacketsCompleteTheFrame) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
  std::uint64_t askedBlock = 0;
  // The callback only records what is asked for; the test plays the device and sends the packets
  // again itself.
  a.SetResend([&](std::uint64_t block, std::uint32_t first, std::uint32_t last, bool) {
    askedBlock = block;
    asked.emplace_back(first, last);
  });
  Sender s{a};
  s.Leader(4, 100, 25);
  s.Data(4, 2, 1000, 2);  // 1 missing: asked for at once
  s.Trailer(4, 4);        // 3 never came: asked for with the trailer
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(askedBlock, 4u);
  EXPECT_EQ(asked[0], std::make_pair(1u, 1u));
  EXPECT_EQ(asked[1], std::make_pair(3u, 3u));
  s.now += FrameAssembler::kTrailerGrace;  // the resend window is longer than the grace
  a.OnIdle(s.now);
  EXPECT_TRUE(sink.frames.empty());
  // This status marks a packet as a resent one, which packetsResent counts. It is set back to 0
  // before block 5.
  s.status = kStatusPacketResend;
  s.Data(4, 1, 1000, 1);
  s.Data(4, 3, 500, 3);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_FALSE(sink.frames[0].incomplete);
  EXPECT_EQ(a.Counters().packetsRequested, 2u);
  EXPECT_EQ(a.Counters().packetsResent, 2u);

  // A frame whose packets never come again is given up after the window, within a budget.
  asked.clear();
  s.status = 0;
  s.Leader(5, 100, 25);
  s.Trailer(5, 4);
  // s.now has not moved since block 5's leader, so this is exactly one window later. Its three
  // data packets are all still missing.
  a.OnIdle(s.now + FrameAssembler::kResendWindow);
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_TRUE(sink.frames[1].incomplete);
  // asked was cleared before block 5, so its size is the number of requests made for that frame
  // alone.
  EXPECT_LE(asked.size(), static_cast<std::size_t>(FrameAssembler::kResendBudget));
}

// With resend a lost leader is asked for with the packets before the first that came, and a
// lost trailer when the next frame begins: both frames then arrive whole, in their order.
TEST(FrameAssembler, ALostLeaderOrTrailerIsAskedForAgain) {
  Sink sink(2500, 3);
  FrameAssembler a(sink, kPacketSize);
  std::vector<std::tuple<std::uint64_t, std::uint32_t, std::uint32_t>> asked;
  a.SetResend([&](std::uint64_t block, std::uint32_t first, std::uint32_t last, bool) {
    asked.emplace_back(block, first, last);
  });
  Sender s{a};
  s.Frame(1);
  // Block 2: the trailer lost; block 3 begins.
  s.Leader(2, 100, 25);
  for (std::uint32_t id = 1; id <= 3; ++id) s.Data(2, id, id == 3 ? 500 : 1000, 0);
  // This leader is the first sign that block 2's trailer is missing: all its data is in, so the
  // request is for packet 4 alone.
  s.Leader(3, 100, 25);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], std::make_tuple(std::uint64_t{2}, 4u, 4u));
  EXPECT_EQ(sink.frames.size(), 1u);  // 2 waits for its trailer
  s.status = kStatusPacketResend;
  s.Trailer(2, 4);
  s.status = 0;
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[1].blockId, 2u);
  EXPECT_FALSE(sink.frames[1].incomplete);
  // Block 3 opened while block 2 was still waiting, and its data continues as if nothing had
  // happened.
  for (std::uint32_t id = 1; id <= 3; ++id) s.Data(3, id, id == 3 ? 500 : 1000, 0);
  s.Trailer(3, 4);
  ASSERT_EQ(sink.frames.size(), 3u);
  EXPECT_FALSE(sink.frames[2].incomplete);

  // Block 4: the leader lost; its second packet asks for it, once.
  sink.free.push_back(std::move(sink.held.front()));
  s.Data(4, 2, 1000, 2);
  s.Data(4, 3, 500, 3);
  ASSERT_EQ(asked.size(), 2u);
  // The range runs from the leader, ID 0, up to packet 2 itself: data ahead of its leader has no
  // frame to go to, so it has to be sent again. Packet 3 adds no second request.
  EXPECT_EQ(asked[1], std::make_tuple(std::uint64_t{4}, 0u, 2u));
  s.Trailer(4, 4);
  s.status = kStatusPacketResend;
  s.Frame(4);  // the device sends the block again from its leader
  ASSERT_EQ(sink.frames.size(), 4u);
  EXPECT_EQ(sink.frames[3].blockId, 4u);
  EXPECT_FALSE(sink.frames[3].incomplete);
  EXPECT_EQ(a.Counters().framesIncomplete, 0u);
  EXPECT_EQ(a.Counters().framesLost, 0u);
  // A stray from far ahead (a wrong block ID) asks for nothing.
  s.Data(4 + 0x80, 1, 1000, 0);
  EXPECT_EQ(asked.size(), 2u);
}

// Orders of packets across frames open at once. Each step is one packet of the 2500-byte
// frame (packets 1 and 2 of 1000 bytes, 3 of 500) or the clock moving on; the frames come out
// in block-ID order, each whole or flagged as expected.
enum class Step { kLeader, kData, kResent, kTrailer, kWait };
// The defaults let a leader be written with its block alone, as its packet ID is 0. With kResent
// the ID says which packet comes again, leader and trailer included.
struct Packet {
  Step step;
  std::uint64_t block = 0;
  std::uint32_t id = 0;  // kWait: milliseconds
};
struct Delivered {
  std::uint64_t block;
  bool incomplete;
  bool operator==(const Delivered& o) const {
    return block == o.block && incomplete == o.incomplete;
  }
};
// One row of the table below. The packets are played in order and the deliveries must match
// exactly, order included. unknownBlock and lost are the final counter values, 0 unless given.
// resend says whether a callback is set, which changes when a frame ends.
struct OrderCase {
  const char* name;
  bool resend;
  std::vector<Packet> packets;
  std::vector<Delivered> delivered;
  std::uint64_t unknownBlock = 0;
  std::uint64_t lost = 0;
};

// GoogleTest finds these overloads by argument-dependent lookup and uses them in failure messages
// in place of a byte dump.
void PrintTo(const OrderCase& c, std::ostream* out) {
  *out << c.name;
}
void PrintTo(const Delivered& d, std::ostream* out) {
  *out << d.block << (d.incomplete ? " incomplete" : " whole");
}

// Every packet of a frame but `skip`.
std::vector<Packet> WholeFrame(std::uint64_t block, std::uint32_t skip = 0) {
  std::vector<Packet> p{{Step::kLeader, block}};
  for (std::uint32_t id = 1; id <= 3; ++id) {
    if (id != skip) p.push_back({Step::kData, block, id});
  }
  p.push_back({Step::kTrailer, block, 4});
  return p;
}
// Takes lists of packets so that a case can mix whole frames with single steps.
std::vector<Packet> Join(std::initializer_list<std::vector<Packet>> parts) {
  std::vector<Packet> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// One frame more than the window holds, behind a frame that waits for a resend.
OrderCase FullWindow() {
  OrderCase c{"AFullWindowGivesUpTheOldest", true, WholeFrame(1, 2), {{1, true}}};
  // Blocks 2 to kWindow + 1 are kWindow frames, one too many beside block 1. The last leader
  // therefore forces block 1 out incomplete, and the whole frames held behind it follow in order.
  for (std::uint64_t block = 2; block <= FrameAssembler::kWindow + 1; ++block) {
    c.packets = Join({c.packets, WholeFrame(block)});
    c.delivered.push_back({block, false});
  }
  return c;
}

// A leader far from the current count is not followed on its own; the block right after it
// confirms the jump. In the burst case all 5 packets of block 102 count as unknown, 103 is taken,
// and 3 to 102 make 100 lost. A restart at 9000 costs its 5 packets too, but just 1 lost frame.
// Block 131 does not confirm the stray 130, because packets of block 2 came in between.
const std::vector<OrderCase>& OrderCases() {
  // Two cases send block 2 late. While block 3 is still open, 2 can be put in front of it; the 4
  // unknown packets are the data and trailer that came before its leader. Once 3 has been
  // delivered, 2 is refused and counts as lost; the 4 unknown packets are then those behind the
  // refused leader, which is not counted itself.
  static const std::vector<OrderCase> cases = {
      FullWindow(),
      {"AResendAfterTheNextLeaderCompletesTheOlderFrameFirst",
       true,
       Join({WholeFrame(1, 2), WholeFrame(2), {{Step::kResent, 1, 2}}}),
       {{1, false}, {2, false}}},
      {"TwoFramesInterleaved",
       true,
       {{Step::kLeader, 1},
        {Step::kData, 1, 1},
        {Step::kLeader, 2},
        {Step::kData, 2, 1},
        {Step::kData, 1, 2},
        {Step::kData, 2, 2},
        {Step::kData, 2, 3},
        {Step::kTrailer, 2, 4},
        {Step::kData, 1, 3},
        {Step::kTrailer, 1, 4}},
       {{1, false}, {2, false}}},
      {"ALostTrailerAskedForAfterTheNextFrameBegan",
       true,
       Join({{{Step::kLeader, 1}, {Step::kData, 1, 1}, {Step::kData, 1, 2}, {Step::kData, 1, 3}},
             WholeFrame(2),
             {{Step::kResent, 1, 4}}}),
       {{1, false}, {2, false}}},
      {"ANewerWholeFrameWaitsForTheOlderToTimeOut",
       true,
       Join({WholeFrame(1, 2), WholeFrame(2), {{Step::kWait, 0, 100}}}),
       {{1, true}, {2, false}}},
      {"WrapInsideTheWindow",
       true,
       Join({WholeFrame(65534),
             WholeFrame(65535, 3),
             WholeFrame(1),
             {{Step::kResent, 65535, 3}},
             WholeFrame(2)}),
       {{65534, false}, {65535, false}, {1, false}, {2, false}}},
      {"ALateLeaderOpensItsFrameInOrder",
       true,
       Join(
           {WholeFrame(1),
            {{Step::kData, 2, 1}, {Step::kData, 2, 2}, {Step::kData, 2, 3}, {Step::kTrailer, 2, 4}},
            {{Step::kLeader, 3}, {Step::kData, 3, 1}},
            {{Step::kResent, 2, 0},
             {Step::kResent, 2, 1},
             {Step::kResent, 2, 2},
             {Step::kResent, 2, 3},
             {Step::kResent, 2, 4}},
            {{Step::kData, 3, 2}, {Step::kData, 3, 3}, {Step::kTrailer, 3, 4}}}),
       {{1, false}, {2, false}, {3, false}},
       4},
      {"ALeaderTooLateForItsTurnIsRefused",
       true,
       Join({WholeFrame(1),
             WholeFrame(3),
             {{Step::kResent, 2, 0},
              {Step::kResent, 2, 1},
              {Step::kResent, 2, 2},
              {Step::kResent, 2, 3},
              {Step::kResent, 2, 4}}}),
       {{1, false}, {3, false}},  // 3 went out first: 2 can no longer follow it
       4,
       1},
      {"WithoutResendTheNextLeaderEndsAFrameWithoutTrailer",
       false,
       Join({{{Step::kLeader, 1}, {Step::kData, 1, 1}}, WholeFrame(2)}),
       {{1, true}, {2, false}}},
      {"AWrongBlockIdLeaderIsDroppedAndTakesNoBuffer",
       true,
       Join({WholeFrame(1),
             {{Step::kLeader, 2}, {Step::kData, 2, 1}, {Step::kLeader, 2 + 0x80}},
             {{Step::kData, 2, 2}, {Step::kData, 2, 3}, {Step::kTrailer, 2, 4}},
             {{Step::kLeader, 3 + 0x80}},  // one past the stray, but the stream went on
             WholeFrame(3),
             WholeFrame(4),
             WholeFrame(5),
             WholeFrame(6)}),
       {{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}},
       2},
      {"ALongBurstOfLostFramesIsFollowedAndCounted",
       true,
       Join({WholeFrame(1), WholeFrame(2), WholeFrame(102), WholeFrame(103)}),
       {{1, false}, {2, false}, {103, false}},
       5,
       100},  // 3 to 102
      {"ADeviceThatRestartsItsCountIsFollowed",
       true,
       Join({WholeFrame(1), WholeFrame(2), WholeFrame(9000), WholeFrame(9001), WholeFrame(9002)}),
       {{1, false}, {2, false}, {9001, false}, {9002, false}},
       5,
       1},
  };
  return cases;
}

class FrameOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Plays one case through a fresh assembler, then checks order, contents, counters and buffers.
TEST_P(FrameOrderTest, FramesComeOutInBlockOrder) {
  const OrderCase& c = GetParam();
  // Buffers are not reused, so 16 must cover every frame a case opens, including the kWindow + 1
  // of the full-window case; an underrun would change the result.
  Sink sink(2500, 16);
  FrameAssembler a(sink, kPacketSize);
  // The callback does nothing, but having one set is what makes the assembler wait for missing
  // packets. The resent packets are already in the case's list.
  if (c.resend) a.SetResend([](std::uint64_t, std::uint32_t, std::uint32_t, bool) {});
  Sender s{a};
  for (const Packet& p : c.packets) {
    // A resent packet differs from a first one by this status alone. Its ID then picks the kind
    // below: 0 the leader, 4 the trailer, 1 to 3 data.
    s.status = p.step == Step::kResent ? kStatusPacketResend : 0;
    if (p.step == Step::kWait) {
      // For the case that waits for a timeout, this must be longer than the assembler holds a
      // frame open for a resend.
      s.now += std::chrono::milliseconds(p.id);
      a.OnIdle(s.now);
    } else if (p.step == Step::kLeader || (p.step == Step::kResent && p.id == 0)) {
      s.Leader(p.block, 100, 25);
    } else if (p.step == Step::kTrailer || (p.step == Step::kResent && p.id == 4)) {
      s.Trailer(p.block, 4);
    } else {
      // The fill mixes block and packet, so data written into another open frame shows up. It
      // wraps at 256: block 65534 gives 255 for packet 1 and 0 for packet 2, and the check below
      // wraps the same way.
      s.Data(p.block, p.id, p.id == 3 ? 500 : 1000, static_cast<std::uint8_t>(p.block + p.id));
    }
  }
  std::vector<Delivered> got;
  for (std::size_t i = 0; i < sink.frames.size(); ++i) {
    got.push_back({sink.frames[i].blockId, sink.frames[i].incomplete});
    if (!sink.frames[i].incomplete) {  // every byte where it belongs
      const auto fill = static_cast<std::uint8_t>(sink.frames[i].blockId);
      EXPECT_EQ(sink.data[i][0], static_cast<std::uint8_t>(fill + 1));
      EXPECT_EQ(sink.data[i][1000], static_cast<std::uint8_t>(fill + 2));
      EXPECT_EQ(sink.data[i][2499], static_cast<std::uint8_t>(fill + 3));
    }
  }
  // Compared in the order of delivery, not sorted: across the ID wrap block 1 has to come after
  // 65535 although its number is smaller.
  EXPECT_EQ(got, c.delivered);
  EXPECT_EQ(a.Counters().packetsUnknownBlock, c.unknownBlock);
  EXPECT_EQ(a.Counters().framesLost, c.lost);
  a.Abandon();
  // held only grows here, so its size is the number of buffers handed out. After Abandon each one
  // must have been either delivered or released.
  EXPECT_EQ(static_cast<std::size_t>(sink.released) + sink.frames.size(), sink.held.size());
}

// The case name becomes the end of the test's name, so it must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Orders, FrameOrderTest, ::testing::ValuesIn(OrderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameAssembler, AbandoningGivesTheBufferBack) {
  Sink sink(2500);
  FrameAssembler a(sink, kPacketSize);
  Sender s{a};
  s.Leader(1, 100, 25);
  // The open frame's buffer goes back through Release; the frame is not delivered, not even as
  // incomplete.
  a.Abandon();
  EXPECT_EQ(sink.released, 1);
  EXPECT_TRUE(sink.frames.empty());
}

}  // namespace
}  // namespace kdgige

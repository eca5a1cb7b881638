// Sends the packets of one frame (or a resent range of them) with sendmmsg: headers built into
// a small per-batch array, image data straight from the frame's pattern buffer. With a packet
// delay the packets go one at a time, each at its own moment after the first.
#pragma once

#include <sys/socket.h>
#include <sys/uio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "PacketFaults.h"
#include "UdpSocket.h"
#include "protocol/Gvsp.h"

namespace kdgige::device {

// The bytes after the image when chunks are on: the image's chunk tag, then the timestamp
// and frame ID chunks with theirs.
constexpr std::size_t kChunkBytes = 8 + 16 + 16;

// One part of a multi-part payload: byte i of it in the frame with block ID b is
// PatternByte(i + (b + component) % 256).
struct LayoutPart {
  protocol::PartInfo info;  // info.length: its size
  std::uint32_t component = 0;
};

// What a frame's packets are cut from; shared by every frame of one geometry.
struct FrameLayout {
  protocol::ImageInfo image;
  std::size_t imageSize = 0;
  bool chunks = false;                // kChunkBytes of each frame's own after the image
  std::vector<LayoutPart> parts;      // non-empty: a multi-part payload (no chunks)
  std::vector<std::uint8_t> pattern;  // the largest part or image + kPatternShifts bytes

  bool MultiPart() const { return !parts.empty(); }
  std::size_t PayloadSize() const;
  std::uint16_t PayloadType() const;
  protocol::Leader Leader(std::uint64_t timestamp, bool lie) const;
};

// One frame as sent: enough to send any of its packets again.
struct SentBlock {
  std::uint64_t blockId = 0;  // as on the wire (16-bit IDs below 65536)
  std::uint64_t timestamp = 0;
  std::shared_ptr<const FrameLayout> layout;
  std::uint32_t packetSize = 0;  // SCPS: IP and UDP headers included
  bool extendedId = false;
  std::array<std::uint8_t, kChunkBytes> chunkData{};  // when layout->chunks

  std::size_t HeaderSize() const;
  std::size_t DataPerPacket() const;
  std::uint32_t DataPackets() const;
  std::uint32_t TrailerId() const { return DataPackets() + 1; }
};

struct SendCounters {
  std::uint64_t packets = 0;
  std::uint64_t bytes = 0;
  std::uint64_t failed = 0;  // packets sendmmsg refused
};

class GvspSender {
 public:
  // `abort` (may be null) ends a paced send early: the device stops.
  explicit GvspSender(const UdpSocket& socket, const std::atomic<bool>* abort = nullptr)
      : socket_(socket), abort_(abort) {}

  // The longest pause between two packets, whatever the host asks for.
  static constexpr std::chrono::milliseconds kLongestPacketDelay{10};

  // Packets first..last (clamped to the frame) of `block` to `to`, every one with `status`;
  // `faults` (may be null) alters, drops, repeats and reorders them. `packetDelay` apart
  // (at most kLongestPacketDelay); 0: in batches, as fast as the socket takes them.
  void Send(const SentBlock& block, Endpoint to, std::uint32_t first, std::uint32_t last,
            std::uint16_t status, PacketFaults* faults,
            std::chrono::nanoseconds packetDelay = std::chrono::nanoseconds::zero());
  // One packet of `block` carrying only a header with `status` (PACKET_UNAVAILABLE).
  void SendStatus(std::uint64_t blockId, bool extendedId, std::uint32_t packetId,
                  std::uint16_t status, Endpoint to);
  const SendCounters& Counters() const { return counters_; }

 private:
  static constexpr std::size_t kBatch = 64;
  // The extended header and the largest leader: common fields and kMaxParts part entries.
  static constexpr std::size_t kLeaderCommonSize = 12;
  static constexpr std::size_t kHeaderRoom = protocol::kGvspExtendedHeaderSize + kLeaderCommonSize +
                                             protocol::kMaxParts * protocol::kPartInfoSize;
  static constexpr std::size_t kOversize = 64;
  enum Mods : std::uint8_t { kWrongId = 1, kTruncate = 2, kOversized = 4, kLie = 8 };
  struct Planned {
    std::uint32_t packetId;
    std::uint8_t mods;
  };

  // Where a data packet's bytes come from: the part (0 for an image), its offset there, and
  // how many.
  struct Slice {
    std::size_t part = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  static Slice SliceOf(const SentBlock& block, std::uint32_t packetId);
  void Plan(const SentBlock& block, std::uint32_t first, std::uint32_t last, PacketFaults* faults);
  void Build(std::size_t slot, const SentBlock& block, const Planned& packet, std::uint16_t status);
  void Flush(std::size_t count, const sockaddr_in& to);
  // Each planned packet on its own, the i-th at `delay` * i after the first.
  void SendPaced(const SentBlock& block, const sockaddr_in& to, std::uint16_t status,
                 std::chrono::nanoseconds delay);
  // False when the device stops first.
  bool WaitUntil(std::chrono::steady_clock::time_point at) const;

  const UdpSocket& socket_;
  const std::atomic<bool>* abort_;
  std::vector<Planned> plan_;
  std::array<std::array<std::uint8_t, kHeaderRoom>, kBatch> headers_{};
  std::array<std::array<iovec, 4>, kBatch> iov_{};  // header, image, chunks, excess
  std::array<mmsghdr, kBatch> messages_{};
  std::array<std::uint8_t, kOversize> zeros_{};
  std::vector<std::uint8_t> leader_, lyingLeader_, trailer_;  // this frame's
  SendCounters counters_;
};

}  // namespace kdgige::device

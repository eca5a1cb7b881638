#include "stream/FrameAssembler.h"

#include <algorithm>
#include <cstring>

#include "protocol/GvcpStatus.h"

namespace kdgige {
namespace {

using namespace protocol;

constexpr std::uint64_t kBlockRing = 0xFFFF;        // 16-bit IDs run 1..65535; 0 is never sent
constexpr std::uint64_t kLargestCountedGap = 1000;  // beyond: the device restarted its count
constexpr std::uint64_t kLeaderLookahead = 4;

// Bytes of an image payload the leader announces; 0 when it cannot say (chunks follow).
std::uint64_t ImageBytes(const ImageInfo& image, std::uint32_t height) {
  const std::uint64_t bits = (image.pixelFormat >> 16) & 0xFF;
  const std::uint64_t line = (image.width * bits + 7) / 8 + image.paddingX;
  return line * height + image.paddingY;
}

}  // namespace

FrameAssembler::FrameAssembler(FrameSink& sink, std::size_t packetSize)
    : sink_(sink), packetSize_(packetSize) {}

std::size_t FrameAssembler::DataPerPacket(bool extended) const {
  const std::size_t header = extended ? kGvspExtendedHeaderSize : kGvspHeaderSize;
  return packetSize_ > header ? packetSize_ - header : 0;
}

void FrameAssembler::OnPacket(const std::uint8_t* datagram, std::size_t size,
                              Clock::time_point now) {
  const auto packet = DecodeGvsp(datagram, size);
  if (!packet) {
    ++counters_.packetsMalformed;
    return;
  }
  switch (packet->format) {
    case PacketFormat::kLeader:
      OnLeader(*packet, now);
      return;
    case PacketFormat::kTrailer:
      OnTrailer(*packet, now);
      return;
    case PacketFormat::kPayload:
    case PacketFormat::kMultiPart:
      break;
    default:
      ++counters_.packetsMalformed;
      return;
  }
  if (!active_ || packet->blockId != frame_.blockId || packet->extendedId != extended_) {
    ++counters_.packetsUnknownBlock;
    RequestLeader(*packet);
    return;
  }
  lastPacket_ = now;
  if (packet->format == PacketFormat::kPayload) {
    if (frame_.partCount > 0) {
      ++counters_.packetsMalformed;
      return;
    }
    const std::uint64_t offset =
        static_cast<std::uint64_t>(packet->packetId - 1) * DataPerPacket(extended_);
    OnData(*packet, offset, packet->payload, packet->payloadSize, DataPerPacket(extended_));
  } else {
    const auto part = DecodeMultiPartData(packet->payload, packet->payloadSize);
    if (!part || part->partId >= frame_.partCount) {
      ++counters_.packetsMalformed;
      return;
    }
    const PartLayout& layout = frame_.parts[part->partId];
    if (part->offset > layout.size || part->size > layout.size - part->offset) {
      ++counters_.packetsOutside;
      return;
    }
    OnData(*packet, layout.offset + part->offset, part->data, part->size,
           DataPerPacket(extended_) - kMultiPartDataHeaderSize);
  }
  if (trailerSeen_ && AllArrived()) Finish();
}

void FrameAssembler::OnData(const GvspPacket& packet, std::uint64_t offset,
                            const std::uint8_t* data, std::size_t size, std::size_t limit) {
  const std::uint32_t id = packet.packetId;
  if (id == 0 || id > maxPackets_) {
    ++counters_.packetsOutside;
    return;
  }
  if (size == 0 || size > limit) {
    ++counters_.packetsWrongSize;
    return;
  }
  if (expectedPackets_ > 0 && frame_.partCount == 0) {
    const std::uint64_t want = std::min<std::uint64_t>(limit, expectedSize_ - offset);
    if (size != want) {
      ++counters_.packetsWrongSize;
      return;
    }
  } else if (size < limit && frame_.partCount == 0) {
    if (shortPacket_ != 0 && shortPacket_ != id) {
      ++counters_.packetsWrongSize;  // only the last packet of a frame may be short
      return;
    }
    shortPacket_ = id;
  }
  if (offset > target_.size || size > target_.size - offset) {
    ++counters_.packetsOutside;
    return;
  }
  if (arrived_[id]) {
    ++counters_.packetsDuplicate;
    return;
  }
  std::memcpy(target_.data + offset, data, size);
  arrived_[id] = 1;
  ++arrivedCount_;
  frame_.sizeFilled += size;
  ++counters_.packetsReceived;
  if (packet.status == kStatusPacketResend) ++counters_.packetsResent;
  if (id > nextPacket_) Request(nextPacket_, id - 1);  // a gap: ask at once, not at the end
  nextPacket_ = std::max<std::uint32_t>(nextPacket_, id + 1);
}

void FrameAssembler::RequestLeader(const GvspPacket& packet) {
  if (!resend_ || !haveLastBlock_ || packet.packetId == 0) return;
  if (leaderAsked_ && leaderAskedBlock_ == packet.blockId) return;
  std::uint64_t ahead = 0;
  if (packet.extendedId) {
    ahead = packet.blockId > lastBlock_ ? packet.blockId - lastBlock_ : 0;
  } else {
    ahead = (packet.blockId + kBlockRing - (lastBlock_ % kBlockRing)) % kBlockRing;
  }
  // Only the next few blocks: a packet from further away is a stray, not a lost leader.
  if (ahead == 0 || ahead > kLeaderLookahead) return;
  leaderAsked_ = true;
  leaderAskedBlock_ = packet.blockId;
  // The packets up to this one; those after it that come before the leader are gaps the
  // frame asks for in turn.
  counters_.packetsRequested += packet.packetId + 1;
  resend_(packet.blockId, 0, packet.packetId, packet.extendedId);
}

void FrameAssembler::CountLostBlocks(std::uint64_t blockId, bool extended) {
  if (!haveLastBlock_) return;
  std::uint64_t gap = 0;
  if (extended) {
    gap = blockId > lastBlock_ ? blockId - lastBlock_ - 1 : 0;
  } else {
    const std::uint64_t distance = (blockId + kBlockRing - (lastBlock_ % kBlockRing)) % kBlockRing;
    gap = distance > 0 ? distance - 1 : 0;
  }
  if (gap <= kLargestCountedGap) counters_.framesLost += gap;
}

void FrameAssembler::OnLeader(const GvspPacket& packet, Clock::time_point now) {
  if ((active_ && packet.blockId == frame_.blockId) ||
      (haveLastBlock_ && packet.blockId == lastBlock_)) {
    ++counters_.packetsDuplicate;
    return;
  }
  const auto leader = DecodeLeader(packet.payload, packet.payloadSize);
  if (!leader || packet.packetId != 0) {
    ++counters_.packetsMalformed;
    return;
  }
  if (active_ && !HoldForTrailer(now)) Finish();
  CountLostBlocks(packet.blockId, packet.extendedId);
  haveLastBlock_ = true;
  lastBlock_ = packet.blockId;
  if (!sink_.Acquire(target_)) {
    ++counters_.framesUnderrun;
    ++counters_.framesLost;
    return;
  }
  active_ = true;
  extended_ = packet.extendedId;
  frame_ = FrameInfo{};
  frame_.blockId = packet.blockId;
  frame_.timestamp = leader->timestamp;
  frame_.payloadType = leader->payloadType;
  frame_.image = leader->image;
  expectedSize_ = 0;
  if (leader->payloadType == kPayloadImage) {
    expectedSize_ = ImageBytes(leader->image, leader->image.height);
  } else if (leader->payloadType == kPayloadRawData) {
    expectedSize_ = leader->payloadSize;
  } else if (leader->payloadType == kPayloadMultiPart) {
    std::size_t offset = 0;
    std::uint64_t announced = 0;
    frame_.partCount = leader->partCount;
    for (std::size_t i = 0; i < leader->partCount; ++i) {
      PartLayout& part = frame_.parts[i];
      part.info = leader->parts[i];
      part.offset = std::min(offset, target_.size);
      // A part announced past the buffer keeps only what fits; its other packets are refused.
      part.size = static_cast<std::size_t>(
          std::min<std::uint64_t>(leader->parts[i].length, target_.size - part.offset));
      offset = part.offset + part.size;
      announced += leader->parts[i].length;
    }
    // Every announced byte must arrive, and fit, for the frame to count as whole.
    partBytes_ = announced <= offset ? offset : 0;
  }
  const std::size_t perPacket = DataPerPacket(extended_);
  expectedPackets_ = 0;
  if (expectedSize_ > 0 && perPacket > 0) {
    expectedPackets_ = (expectedSize_ + perPacket - 1) / perPacket;
  }
  // No packet lands past the buffer, so none past this many is ever accepted, whatever the
  // leader announced: the per-packet marks stay smaller than the buffer itself.
  const std::size_t smallest =
      perPacket > kMultiPartDataHeaderSize ? perPacket - kMultiPartDataHeaderSize : 0;
  const std::size_t fit = smallest > 0 ? target_.size / smallest + frame_.partCount + 1 : 0;
  maxPackets_ = expectedPackets_ > 0 ? std::min(expectedPackets_, fit) : fit;
  arrived_.assign(maxPackets_ + 1, 0);
  arrivedCount_ = 0;
  shortPacket_ = 0;
  trailerSeen_ = false;
  nextPacket_ = 1;
  resendsLeft_ = resend_ ? kResendBudget : 0;
  lastPacket_ = now;
}

void FrameAssembler::Request(std::uint32_t first, std::uint32_t last) {
  if (resendsLeft_ <= 0 || first > last || last > maxPackets_) return;
  --resendsLeft_;
  counters_.packetsRequested += last - first + 1;
  resend_(frame_.blockId, first, last, extended_);
}

// After the trailer: the packets past the last one seen, if any are missing.
void FrameAssembler::RequestMissing() {
  if (expectedPackets_ > 0 && nextPacket_ <= expectedPackets_) {
    Request(nextPacket_, static_cast<std::uint32_t>(expectedPackets_));
  }
}

bool FrameAssembler::HoldForTrailer(Clock::time_point now) {
  if (!resend_ || trailerSeen_ || resendsLeft_ <= 0 || frame_.partCount > 0 ||
      expectedPackets_ == 0 || !AllArrived()) {
    return false;
  }
  if (tail_.active) FinishTail(false);
  const auto trailerId = static_cast<std::uint32_t>(expectedPackets_ + 1);
  --resendsLeft_;
  ++counters_.packetsRequested;
  resend_(frame_.blockId, trailerId, trailerId, extended_);
  tail_.active = true;
  tail_.target = target_;
  tail_.frame = frame_;
  tail_.extended = extended_;
  tail_.packets = expectedPackets_;
  tail_.deadline = now + kResendWindow;
  active_ = false;
  return true;
}

void FrameAssembler::FinishTail(bool whole) {
  tail_.active = false;
  tail_.frame.incomplete = !whole;
  if (whole) {
    ++counters_.framesComplete;
  } else {
    ++counters_.framesIncomplete;
  }
  sink_.Deliver(tail_.target, tail_.frame);
}

// The trailer of the frame held for it: whole when it agrees with the packets that came.
bool FrameAssembler::OnTailTrailer(const GvspPacket& packet) {
  if (!tail_.active || packet.blockId != tail_.frame.blockId || packet.extendedId != tail_.extended)
    return false;
  const auto trailer = DecodeTrailer(packet.payload, packet.payloadSize);
  if (!trailer) {
    ++counters_.packetsMalformed;
    return true;
  }
  if (packet.status == kStatusPacketResend) ++counters_.packetsResent;
  const bool shorter = tail_.frame.payloadType == kPayloadImage && trailer->height &&
                       *trailer->height > 0 && *trailer->height < tail_.frame.image.height;
  FinishTail(packet.packetId == tail_.packets + 1 && !shorter);
  return true;
}

void FrameAssembler::OnTrailer(const GvspPacket& packet, Clock::time_point now) {
  if (OnTailTrailer(packet)) return;
  if (!active_ || packet.blockId != frame_.blockId || trailerSeen_) {
    ++counters_.packetsUnknownBlock;
    return;
  }
  const auto trailer = DecodeTrailer(packet.payload, packet.payloadSize);
  if (!trailer) {
    ++counters_.packetsMalformed;
    return;
  }
  trailerSeen_ = true;
  lastPacket_ = now;
  // Fewer lines than announced: the frame ends where the trailer says. Some devices leave the
  // field zero, which says nothing.
  if (frame_.payloadType == kPayloadImage && trailer->height && *trailer->height > 0 &&
      *trailer->height < frame_.image.height) {
    frame_.image.height = *trailer->height;
    expectedSize_ = ImageBytes(frame_.image, *trailer->height);
    const std::size_t perPacket = DataPerPacket(extended_);
    expectedPackets_ = perPacket > 0 ? (expectedSize_ + perPacket - 1) / perPacket : 0;
  }
  const std::size_t sent = packet.packetId > 0 ? packet.packetId - 1 : 0;
  if (expectedPackets_ == 0) {
    expectedPackets_ = std::min(sent, maxPackets_);
    if (sent > maxPackets_) ++counters_.packetsOutside;
  } else if (sent != expectedPackets_) {
    ++counters_.packetsWrongSize;  // the trailer disagrees with the leader's sizes
    maxPackets_ = 0;               // nothing more for this frame; it cannot be whole
  }
  deadline_ = now + kTrailerGrace;
  if (AllArrived()) {
    Finish();
  } else if (resend_) {
    RequestMissing();
    deadline_ = now + kResendWindow;
  }
}

bool FrameAssembler::AllArrived() const {
  if (expectedPackets_ > maxPackets_) return false;  // some could never land
  if (arrivedCount_ != expectedPackets_) return false;
  if (shortPacket_ != 0 && shortPacket_ != expectedPackets_) return false;
  for (std::size_t id = 1; id <= expectedPackets_; ++id) {
    if (!arrived_[id]) return false;
  }
  return true;
}

void FrameAssembler::Finish() {
  if (tail_.active) FinishTail(false);  // frames go out in the order they came
  const bool partsWhole =
      frame_.partCount == 0 || (partBytes_ > 0 && frame_.sizeFilled == partBytes_);
  const bool whole = trailerSeen_ && AllArrived() && partsWhole;
  frame_.incomplete = !whole;
  if (expectedPackets_ > arrivedCount_)
    counters_.packetsMissing += expectedPackets_ - arrivedCount_;
  if (whole) {
    ++counters_.framesComplete;
  } else {
    ++counters_.framesIncomplete;
  }
  active_ = false;
  sink_.Deliver(target_, frame_);
}

void FrameAssembler::OnIdle(Clock::time_point now) {
  if (tail_.active && now >= tail_.deadline) FinishTail(false);
  if (!active_) return;
  if ((trailerSeen_ && now >= deadline_) || now - lastPacket_ >= kInactivity) Finish();
}

void FrameAssembler::Abandon() {
  if (tail_.active) {
    tail_.active = false;
    sink_.Release(tail_.target);
  }
  if (!active_) return;
  active_ = false;
  sink_.Release(target_);
}

}  // namespace kdgige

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
constexpr std::uint64_t kFirstOrder = std::uint64_t{1} << 32;  // room below for late leaders

// Bytes of an image payload the leader announces; 0 when it cannot say (chunks follow).
std::uint64_t ImageBytes(const ImageInfo& image, std::uint32_t height) {
  const std::uint64_t bits = (image.pixelFormat >> 16) & 0xFF;
  const std::uint64_t line = (image.width * bits + 7) / 8 + image.paddingX;
  return line * height + image.paddingY;
}

// How far `to` is ahead of `from`: modulo the 16-bit ring, or of 64 bits.
std::uint64_t Ahead(std::uint64_t from, std::uint64_t to, bool extended) {
  if (extended) return to - from;
  return (to + kBlockRing - (from % kBlockRing)) % kBlockRing;
}

std::uint64_t Behind(std::uint64_t ahead, bool extended) {
  return extended ? std::uint64_t{0} - ahead : (kBlockRing - ahead) % kBlockRing;
}

}  // namespace

FrameAssembler::FrameAssembler(FrameSink& sink, std::size_t packetSize)
    : sink_(sink), packetSize_(packetSize) {}

bool FrameAssembler::InProgress() const {
  return std::any_of(frames_.begin(), frames_.end(), [](const OpenFrame& f) { return f.used; });
}

std::size_t FrameAssembler::DataPerPacket(bool extended) const {
  const std::size_t header = extended ? kGvspExtendedHeaderSize : kGvspHeaderSize;
  return packetSize_ > header ? packetSize_ - header : 0;
}

FrameAssembler::OpenFrame* FrameAssembler::Find(std::uint64_t blockId, bool extended) {
  OpenFrame& last = frames_[lastFound_];
  if (last.used && last.frame.blockId == blockId && last.extended == extended) return &last;
  for (std::size_t i = 0; i < kWindow; ++i) {
    OpenFrame& f = frames_[i];
    if (f.used && f.frame.blockId == blockId && f.extended == extended) {
      lastFound_ = i;
      return &f;
    }
  }
  return nullptr;
}

FrameAssembler::OpenFrame* FrameAssembler::FreeSlot() {
  for (OpenFrame& f : frames_) {
    if (!f.used) return &f;
  }
  return nullptr;
}

FrameAssembler::OpenFrame* FrameAssembler::Oldest() {
  OpenFrame* oldest = nullptr;
  for (OpenFrame& f : frames_) {
    if (f.used && (oldest == nullptr || f.order < oldest->order)) oldest = &f;
  }
  return oldest;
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
  OpenFrame* found = Find(packet->blockId, packet->extendedId);
  if (found == nullptr || found->done) {
    ++counters_.packetsUnknownBlock;
    RequestLeader(*packet);
    return;
  }
  OpenFrame& f = *found;
  haveStray_ = false;  // the present stream goes on: a stray leader was no restart
  f.lastPacket = now;
  if (packet->format == PacketFormat::kPayload) {
    if (f.frame.partCount > 0) {
      ++counters_.packetsMalformed;
      return;
    }
    const std::size_t perPacket = DataPerPacket(f.extended);
    const std::uint64_t offset = static_cast<std::uint64_t>(packet->packetId - 1) * perPacket;
    OnData(f, *packet, offset, packet->payload, packet->payloadSize, perPacket);
  } else {
    const auto part = DecodeMultiPartData(packet->payload, packet->payloadSize);
    if (!part || part->partId >= f.frame.partCount) {
      ++counters_.packetsMalformed;
      return;
    }
    const PartLayout& layout = f.frame.parts[part->partId];
    if (part->offset > layout.size || part->size > layout.size - part->offset) {
      ++counters_.packetsOutside;
      return;
    }
    OnData(f, *packet, layout.offset + part->offset, part->data, part->size,
           DataPerPacket(f.extended) - kMultiPartDataHeaderSize);
  }
  if (f.trailerSeen && AllArrived(f)) Finish(f);
}

void FrameAssembler::OnData(OpenFrame& f, const GvspPacket& packet, std::uint64_t offset,
                            const std::uint8_t* data, std::size_t size, std::size_t limit) {
  const std::uint32_t id = packet.packetId;
  if (id == 0 || id > f.maxPackets) {
    ++counters_.packetsOutside;
    return;
  }
  if (size == 0 || size > limit) {
    ++counters_.packetsWrongSize;
    return;
  }
  if (f.expectedPackets > 0 && f.frame.partCount == 0) {
    const std::uint64_t want = std::min<std::uint64_t>(limit, f.expectedSize - offset);
    if (size != want) {
      ++counters_.packetsWrongSize;
      return;
    }
  } else if (size < limit && f.frame.partCount == 0) {
    if (f.shortPacket != 0 && f.shortPacket != id) {
      ++counters_.packetsWrongSize;  // only the last packet of a frame may be short
      return;
    }
    f.shortPacket = id;
  }
  if (offset > f.target.size || size > f.target.size - offset) {
    ++counters_.packetsOutside;
    return;
  }
  if (f.arrived[id]) {
    ++counters_.packetsDuplicate;
    return;
  }
  std::memcpy(f.target.data + offset, data, size);
  f.arrived[id] = 1;
  ++f.arrivedCount;
  f.frame.sizeFilled += size;
  ++counters_.packetsReceived;
  if (packet.status == kStatusPacketResend) ++counters_.packetsResent;
  if (id > f.nextPacket) Request(f, f.nextPacket, id - 1);  // a gap: ask at once
  f.nextPacket = std::max<std::uint32_t>(f.nextPacket, id + 1);
}

void FrameAssembler::RequestLeader(const GvspPacket& packet) {
  if (!haveNewest_ || packet.packetId == 0 || packet.extendedId != newestExtended_) return;
  const std::uint64_t ahead = Ahead(newestBlock_, packet.blockId, packet.extendedId);
  // Only the next few blocks: a packet from further away is a stray, not a lost leader.
  if (ahead == 0 || ahead > kLeaderLookahead) return;
  haveStray_ = false;  // the present stream goes on
  if (!resend_ || (leaderAsked_ && leaderAskedBlock_ == packet.blockId)) return;
  leaderAsked_ = true;
  leaderAskedBlock_ = packet.blockId;
  // The packets up to this one; those after it that come before the leader are gaps the
  // frame asks for in turn.
  counters_.packetsRequested += packet.packetId + 1;
  resend_(packet.blockId, 0, packet.packetId, packet.extendedId);
}

bool FrameAssembler::PlaceLeader(const GvspPacket& packet, std::uint64_t& order) {
  const bool extended = packet.extendedId;
  if (!haveNewest_) {
    haveNewest_ = true;
    newestBlock_ = packet.blockId;
    newestExtended_ = extended;
    newestOrder_ = firstOrder_ = order = kFirstOrder;
    return true;
  }
  const bool sameKind = extended == newestExtended_;
  const std::uint64_t ahead = Ahead(newestBlock_, packet.blockId, extended);
  const std::uint64_t behind = Behind(ahead, extended);
  if (sameKind && ahead == 0) {
    ++counters_.packetsDuplicate;
    return false;
  }
  if (sameKind && ahead <= kExpectedAhead) {
    counters_.framesLost += ahead - 1;
    newestBlock_ = packet.blockId;
    newestOrder_ += ahead;
    order = newestOrder_;
    haveStray_ = false;
    return true;
  }
  if (sameKind && behind <= kWindow) {
    // An older block: its leader asked for again, or one seen already.
    order = newestOrder_ - behind;
    if (order <= deliveredOrder_ || order < firstOrder_ || Find(packet.blockId, extended) ||
        FreeSlot() == nullptr) {
      ++counters_.packetsDuplicate;
      return false;
    }
    if (counters_.framesLost > 0) --counters_.framesLost;  // counted when a later one began
    return true;
  }
  // Far from every block expected: a stray, unless it follows a stray before it with nothing
  // of the present stream between, which is a device that restarted its count.
  const std::uint64_t afterStray = Ahead(strayBlock_, packet.blockId, extended);
  if (!haveStray_ || strayExtended_ != extended || afterStray > kLeaderLookahead) {
    haveStray_ = true;
    strayBlock_ = packet.blockId;
    strayExtended_ = extended;
    ++counters_.packetsUnknownBlock;
    return false;
  }
  GiveUpAll();
  haveStray_ = false;
  // The stray's own frame and any between, and before it a gap too short for a restart.
  counters_.framesLost += afterStray;
  const std::uint64_t toStray = Ahead(newestBlock_, strayBlock_, extended);
  if (sameKind && toStray > 0 && toStray <= kLargestCountedGap) counters_.framesLost += toStray - 1;
  newestBlock_ = packet.blockId;
  newestExtended_ = extended;
  newestOrder_ += 2 * kWindow + kExpectedAhead;  // past anything late from before
  firstOrder_ = order = newestOrder_;
  return true;
}

void FrameAssembler::OnLeader(const GvspPacket& packet, Clock::time_point now) {
  const auto leader = DecodeLeader(packet.payload, packet.payloadSize);
  if (!leader || packet.packetId != 0) {
    ++counters_.packetsMalformed;
    return;
  }
  std::uint64_t order = 0;
  if (!PlaceLeader(packet, order)) return;
  Overtake(order, now);
  OpenFrame* f = FreeSlot();
  while (f == nullptr) {  // the window is full: the oldest frame is given up
    Finish(*Oldest());
    f = FreeSlot();
  }
  if (!sink_.Acquire(f->target)) {
    ++counters_.framesUnderrun;
    ++counters_.framesLost;
    return;
  }
  Begin(*f, *leader, packet, order, now);
}

void FrameAssembler::Begin(OpenFrame& f, const Leader& leader, const GvspPacket& packet,
                           std::uint64_t order, Clock::time_point now) {
  f.used = true;
  f.done = false;
  f.overtaken = false;
  f.order = order;
  f.extended = packet.extendedId;
  f.frame = FrameInfo{};
  f.frame.blockId = packet.blockId;
  f.frame.timestamp = leader.timestamp;
  f.frame.payloadType = leader.payloadType;
  f.frame.image = leader.image;
  f.expectedSize = 0;
  f.partBytes = 0;
  if (leader.payloadType == kPayloadImage) {
    f.expectedSize = ImageBytes(leader.image, leader.image.height);
  } else if (leader.payloadType == kPayloadRawData) {
    f.expectedSize = leader.payloadSize;
  } else if (leader.payloadType == kPayloadMultiPart) {
    std::size_t offset = 0;
    std::uint64_t announced = 0;
    f.frame.partCount = leader.partCount;
    for (std::size_t i = 0; i < leader.partCount; ++i) {
      PartLayout& part = f.frame.parts[i];
      part.info = leader.parts[i];
      part.offset = std::min(offset, f.target.size);
      // A part announced past the buffer keeps only what fits; its other packets are refused.
      part.size = static_cast<std::size_t>(
          std::min<std::uint64_t>(leader.parts[i].length, f.target.size - part.offset));
      offset = part.offset + part.size;
      announced += leader.parts[i].length;
    }
    // Every announced byte must arrive, and fit, for the frame to count as whole.
    f.partBytes = announced <= offset ? offset : 0;
  }
  const std::size_t perPacket = DataPerPacket(f.extended);
  f.expectedPackets = 0;
  if (f.expectedSize > 0 && perPacket > 0) {
    f.expectedPackets = (f.expectedSize + perPacket - 1) / perPacket;
  }
  // No packet lands past the buffer, so none past this many is ever accepted, whatever the
  // leader announced: the per-packet marks stay smaller than the buffer itself.
  const std::size_t smallest =
      perPacket > kMultiPartDataHeaderSize ? perPacket - kMultiPartDataHeaderSize : 0;
  const std::size_t fit = smallest > 0 ? f.target.size / smallest + f.frame.partCount + 1 : 0;
  f.maxPackets = f.expectedPackets > 0 ? std::min(f.expectedPackets, fit) : fit;
  f.arrived.assign(f.maxPackets + 1, 0);
  f.arrivedCount = 0;
  f.shortPacket = 0;
  f.trailerSeen = false;
  f.nextPacket = 1;
  f.resendsLeft = resend_ ? kResendBudget : 0;
  f.lastPacket = now;
}

// `last` may be the trailer's ID, one past the data packets.
void FrameAssembler::Request(OpenFrame& f, std::uint32_t first, std::uint32_t last) {
  if (f.resendsLeft <= 0 || first > last || last > f.maxPackets + 1) return;
  --f.resendsLeft;
  counters_.packetsRequested += last - first + 1;
  resend_(f.frame.blockId, first, last, f.extended);
}

// After the trailer: the packets past the last one seen, if any are missing.
void FrameAssembler::RequestMissing(OpenFrame& f) {
  if (f.expectedPackets > 0 && f.expectedPackets <= f.maxPackets &&
      f.nextPacket <= f.expectedPackets) {
    Request(f, f.nextPacket, static_cast<std::uint32_t>(f.expectedPackets));
  }
}

void FrameAssembler::Overtake(std::uint64_t order, Clock::time_point now) {
  for (OpenFrame& f : frames_) {
    if (!f.used || f.done || f.order >= order || f.trailerSeen || f.overtaken) continue;
    f.overtaken = true;
    const bool askable = resend_ && f.resendsLeft > 0 && f.frame.partCount == 0 &&
                         f.expectedPackets > 0 && f.expectedPackets <= f.maxPackets;
    if (!askable) {
      Finish(f);
      continue;
    }
    // Its last packets and trailer were lost, or are still on their way.
    const auto trailerId = static_cast<std::uint32_t>(f.expectedPackets + 1);
    Request(f, std::min(f.nextPacket, trailerId), trailerId);
    f.deadline = now + kResendWindow;
  }
}

void FrameAssembler::OnTrailer(const GvspPacket& packet, Clock::time_point now) {
  OpenFrame* found = Find(packet.blockId, packet.extendedId);
  if (found == nullptr || found->done || found->trailerSeen) {
    ++counters_.packetsUnknownBlock;
    return;
  }
  OpenFrame& f = *found;
  const auto trailer = DecodeTrailer(packet.payload, packet.payloadSize);
  if (!trailer) {
    ++counters_.packetsMalformed;
    return;
  }
  haveStray_ = false;
  if (packet.status == kStatusPacketResend) ++counters_.packetsResent;
  f.trailerSeen = true;
  f.lastPacket = now;
  // Fewer lines than announced: the frame ends where the trailer says. Some devices leave the
  // field zero, which says nothing.
  if (f.frame.payloadType == kPayloadImage && trailer->height && *trailer->height > 0 &&
      *trailer->height < f.frame.image.height) {
    f.frame.image.height = *trailer->height;
    f.expectedSize = ImageBytes(f.frame.image, *trailer->height);
    const std::size_t perPacket = DataPerPacket(f.extended);
    f.expectedPackets = perPacket > 0 ? (f.expectedSize + perPacket - 1) / perPacket : 0;
  }
  const std::size_t sent = packet.packetId > 0 ? packet.packetId - 1 : 0;
  if (f.expectedPackets == 0) {
    f.expectedPackets = std::min(sent, f.maxPackets);
    if (sent > f.maxPackets) ++counters_.packetsOutside;
  } else if (sent != f.expectedPackets) {
    ++counters_.packetsWrongSize;  // the trailer disagrees with the leader's sizes
    f.maxPackets = 0;              // nothing more for this frame; it cannot be whole
    Finish(f);
    return;
  }
  f.deadline = now + kTrailerGrace;
  if (AllArrived(f)) {
    Finish(f);
  } else if (resend_) {
    RequestMissing(f);
    f.deadline = now + kResendWindow;
  }
}

bool FrameAssembler::AllArrived(const OpenFrame& f) const {
  if (f.expectedPackets > f.maxPackets) return false;  // some could never land
  if (f.arrivedCount != f.expectedPackets) return false;
  if (f.shortPacket != 0 && f.shortPacket != f.expectedPackets) return false;
  for (std::size_t id = 1; id <= f.expectedPackets; ++id) {
    if (!f.arrived[id]) return false;
  }
  return true;
}

void FrameAssembler::Finish(OpenFrame& f) {
  const bool partsWhole =
      f.frame.partCount == 0 || (f.partBytes > 0 && f.frame.sizeFilled == f.partBytes);
  const bool whole = f.trailerSeen && AllArrived(f) && partsWhole;
  f.frame.incomplete = !whole;
  if (f.expectedPackets > f.arrivedCount)
    counters_.packetsMissing += f.expectedPackets - f.arrivedCount;
  if (whole) {
    ++counters_.framesComplete;
  } else {
    ++counters_.framesIncomplete;
  }
  f.done = true;
  DeliverInOrder();
}

void FrameAssembler::DeliverInOrder() {
  for (OpenFrame* f = Oldest(); f != nullptr && f->done; f = Oldest()) {
    f->used = false;
    deliveredOrder_ = f->order;
    sink_.Deliver(f->target, f->frame);
  }
}

void FrameAssembler::GiveUpAll() {
  for (OpenFrame* f = Oldest(); f != nullptr; f = Oldest()) Finish(*f);
}

void FrameAssembler::OnIdle(Clock::time_point now) {
  for (OpenFrame& f : frames_) {
    if (!f.used || f.done) continue;
    const bool waitedOut = (f.trailerSeen || f.overtaken) && now >= f.deadline;
    if (waitedOut || now - f.lastPacket >= kInactivity) Finish(f);
  }
}

void FrameAssembler::Abandon() {
  for (OpenFrame& f : frames_) {
    if (!f.used) continue;
    f.used = false;
    sink_.Release(f.target);
  }
}

}  // namespace kdgige

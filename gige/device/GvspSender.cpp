#include "GvspSender.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "DeviceRegisters.h"
#include "Pattern.h"

namespace kdgige::device {
namespace {

constexpr std::uint64_t kWrongIdOffset = 0x80;

std::uint64_t WrongBlockId(std::uint64_t id, bool extended) {
  const std::uint64_t wrong = id + kWrongIdOffset;
  if (extended) return wrong;
  const std::uint64_t wire = wrong & 0xFFFF;
  return wire == 0 ? 1 : wire;
}

}  // namespace

std::size_t FrameLayout::PayloadSize() const {
  if (!MultiPart()) return imageSize + (chunks ? kChunkBytes : 0);
  std::size_t size = 0;
  for (const auto& part : parts) size += part.info.length;
  return size;
}

std::uint16_t FrameLayout::PayloadType() const {
  if (MultiPart()) return protocol::kPayloadMultiPart;
  return static_cast<std::uint16_t>(protocol::kPayloadImage |
                                    (chunks ? protocol::kPayloadChunksFlag : 0));
}

protocol::Leader FrameLayout::Leader(std::uint64_t timestamp, bool lie) const {
  protocol::Leader leader;
  leader.payloadType = PayloadType();
  leader.timestamp = timestamp;
  leader.image = image;
  leader.partCount = parts.size();
  for (std::size_t k = 0; k < parts.size() && k < protocol::kMaxParts; ++k) {
    leader.parts[k] = parts[k].info;
  }
  const std::uint32_t factor = lie ? 2 : 1;
  leader.image.width *= factor;
  leader.image.height *= factor;
  for (auto& part : leader.parts) {
    part.image.width *= factor;
    part.image.height *= factor;
  }
  return leader;
}

std::size_t SentBlock::HeaderSize() const {
  return extendedId ? protocol::kGvspExtendedHeaderSize : protocol::kGvspHeaderSize;
}

std::size_t SentBlock::DataPerPacket() const {
  const bool multiPart = layout && layout->MultiPart();
  const std::size_t overhead = protocol::kIpUdpHeaderSize + HeaderSize() +
                               (multiPart ? protocol::kMultiPartDataHeaderSize : 0);
  return packetSize > overhead ? packetSize - overhead : 0;
}

std::uint32_t SentBlock::DataPackets() const {
  const std::size_t per = DataPerPacket();
  if (per == 0 || !layout) return 0;
  if (!layout->MultiPart()) {
    return static_cast<std::uint32_t>((layout->PayloadSize() + per - 1) / per);
  }
  std::size_t packets = 0;
  for (const auto& part : layout->parts) packets += (part.info.length + per - 1) / per;
  return static_cast<std::uint32_t>(packets);
}

GvspSender::Slice GvspSender::SliceOf(const SentBlock& block, std::uint32_t packetId) {
  const FrameLayout& layout = *block.layout;
  const std::size_t per = block.DataPerPacket();
  std::size_t index = packetId - 1;  // among the data packets
  if (!layout.MultiPart()) {
    const std::size_t offset = index * per;
    return {0, offset, std::min(per, layout.PayloadSize() - offset)};
  }
  for (std::size_t k = 0; k < layout.parts.size(); ++k) {
    const std::size_t size = layout.parts[k].info.length;
    const std::size_t packets = (size + per - 1) / per;
    if (index < packets) return {k, index * per, std::min(per, size - index * per)};
    index -= packets;
  }
  return {};
}

void GvspSender::Plan(const SentBlock& block, std::uint32_t first, std::uint32_t last,
                      PacketFaults* faults) {
  plan_.clear();
  const std::uint32_t trailer = block.TrailerId();
  last = std::min(last, trailer);
  bool held = false;
  Planned heldPacket{};
  for (std::uint32_t id = first; id <= last; ++id) {
    Planned p{id, 0};
    bool duplicate = false;
    bool reorder = false;
    if (faults && faults->Any()) {
      const auto& o = faults->Options();
      if (faults->Hit(o.drop)) continue;
      const bool data = id != 0 && id != trailer;
      if (faults->Hit(o.wrongBlockId)) p.mods |= kWrongId;
      if (data && faults->Hit(o.truncate)) p.mods |= kTruncate;
      if (data && faults->Hit(o.oversize)) p.mods |= kOversized;
      if (id == 0 && faults->Hit(o.lieLeader)) p.mods |= kLie;
      duplicate = faults->Hit(o.duplicate);
      reorder = !held && id != last && faults->Hit(o.reorder);
    }
    if (reorder) {
      held = true;
      heldPacket = p;
      continue;
    }
    plan_.push_back(p);
    if (duplicate) plan_.push_back(p);
    if (held) {
      plan_.push_back(heldPacket);
      held = false;
    }
  }
  if (held) plan_.push_back(heldPacket);
}

void GvspSender::Build(std::size_t slot, const SentBlock& block, const Planned& packet,
                       std::uint16_t status) {
  const FrameLayout& layout = *block.layout;
  const std::uint32_t trailer = block.TrailerId();
  protocol::GvspPacket header;
  header.status = status;
  header.blockId =
      (packet.mods & kWrongId) ? WrongBlockId(block.blockId, block.extendedId) : block.blockId;
  header.packetId = packet.packetId;
  header.extendedId = block.extendedId;
  header.format = packet.packetId == 0         ? protocol::PacketFormat::kLeader
                  : packet.packetId == trailer ? protocol::PacketFormat::kTrailer
                                               : protocol::PacketFormat::kPayload;
  std::uint8_t* room = headers_[slot].data();
  std::size_t headerSize = protocol::WriteGvspHeader(header, room);
  auto& iov = iov_[slot];
  std::size_t parts = 1;
  if (packet.packetId == 0 || packet.packetId == trailer) {
    const std::vector<std::uint8_t>* body = &trailer_;
    if (packet.packetId == 0) body = (packet.mods & kLie) ? &lyingLeader_ : &leader_;
    const std::vector<std::uint8_t>& bytes = *body;
    std::memcpy(room + headerSize, bytes.data(), bytes.size());
    headerSize += bytes.size();
  } else {
    const Slice slice = SliceOf(block, packet.packetId);
    const std::size_t size = (packet.mods & kTruncate) ? slice.size / 2 : slice.size;
    const std::size_t offset = slice.offset;
    if (layout.MultiPart()) {
      header.format = protocol::PacketFormat::kMultiPart;
      protocol::WriteGvspHeader(header, room);
      protocol::MultiPartData prefix;
      prefix.partId = static_cast<std::uint8_t>(slice.part);
      prefix.offset = offset;
      headerSize += protocol::WriteMultiPartDataHeader(prefix, room + headerSize);
      const std::size_t shift =
          (block.blockId + layout.parts[slice.part].component) % kPatternShifts;
      iov[parts++] = {const_cast<std::uint8_t*>(layout.pattern.data() + shift + offset), size};
    } else {
      // The image from the shared pattern, then the frame's own chunk bytes.
      const std::size_t image =
          offset < layout.imageSize ? std::min(size, layout.imageSize - offset) : 0;
      if (image > 0) {
        iov[parts++] = {
            const_cast<std::uint8_t*>(layout.pattern.data() + PatternShift(block.blockId) + offset),
            image};
      }
      if (size > image) {
        const std::size_t from = offset + image - layout.imageSize;
        iov[parts++] = {const_cast<std::uint8_t*>(block.chunkData.data() + from), size - image};
      }
    }
    if (packet.mods & kOversized) iov[parts++] = {zeros_.data(), zeros_.size()};
  }
  iov[0].iov_base = room;
  iov[0].iov_len = headerSize;
  msghdr& m = messages_[slot].msg_hdr;
  m.msg_iov = iov.data();
  m.msg_iovlen = parts;
}

void GvspSender::Flush(std::size_t count, const sockaddr_in& to) {
  for (std::size_t i = 0; i < count; ++i) {
    messages_[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
    messages_[i].msg_hdr.msg_namelen = sizeof to;
  }
  std::size_t done = 0;
  while (done < count) {
    const int sent =
        sendmmsg(socket_.Fd(), messages_.data() + done, static_cast<unsigned>(count - done), 0);
    if (sent <= 0) {
      counters_.failed += count - done;
      return;
    }
    for (int i = 0; i < sent; ++i) {
      counters_.bytes += messages_[done + static_cast<std::size_t>(i)].msg_len;
    }
    counters_.packets += static_cast<std::uint64_t>(sent);
    done += static_cast<std::size_t>(sent);
  }
}

bool GvspSender::WaitUntil(std::chrono::steady_clock::time_point at) const {
  using namespace std::chrono_literals;
  // Sleeping wakes late by tens of microseconds: sleep the bulk, then yield to the moment.
  for (auto now = std::chrono::steady_clock::now(); now < at;
       now = std::chrono::steady_clock::now()) {
    if (abort_ && abort_->load(std::memory_order_relaxed)) return false;
    const auto left = at - now;
    if (left > 200us) {
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left - 100us, 5ms));
    } else {
      std::this_thread::yield();
    }
  }
  return true;
}

void GvspSender::SendPaced(const SentBlock& block, const sockaddr_in& to, std::uint16_t status,
                           std::chrono::nanoseconds delay) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    if (!WaitUntil(start + delay * static_cast<std::int64_t>(i))) return;
    Build(0, block, plan_[i], status);
    Flush(1, to);
  }
}

void GvspSender::Send(const SentBlock& block, Endpoint to, std::uint32_t first, std::uint32_t last,
                      std::uint16_t status, PacketFaults* faults,
                      std::chrono::nanoseconds packetDelay) {
  if (!block.layout || block.DataPerPacket() == 0) return;
  leader_ = protocol::EncodeLeader(block.layout->Leader(block.timestamp, false));
  lyingLeader_ = protocol::EncodeLeader(block.layout->Leader(block.timestamp, true));
  protocol::Trailer trailer;
  trailer.payloadType = block.layout->PayloadType();
  trailer.height = block.layout->image.height;
  if (block.layout->chunks) trailer.chunkLayoutId = registers::kChunkLayoutId;
  trailer_ = protocol::EncodeTrailer(trailer);
  Plan(block, first, last, faults);
  const sockaddr_in address = to.Sockaddr();
  if (packetDelay > std::chrono::nanoseconds::zero()) {
    SendPaced(block, address, status,
              std::min<std::chrono::nanoseconds>(packetDelay, kLongestPacketDelay));
    return;
  }
  std::size_t slot = 0;
  for (const Planned& packet : plan_) {
    Build(slot++, block, packet, status);
    if (slot == kBatch) {
      Flush(slot, address);
      slot = 0;
    }
  }
  if (slot > 0) Flush(slot, address);
}

void GvspSender::SendStatus(std::uint64_t blockId, bool extendedId, std::uint32_t packetId,
                            std::uint16_t status, Endpoint to) {
  protocol::GvspPacket header;
  header.status = status;
  header.blockId = blockId;
  header.packetId = packetId;
  header.extendedId = extendedId;
  header.format = protocol::PacketFormat::kPayload;
  std::uint8_t bytes[protocol::kGvspExtendedHeaderSize];
  const std::size_t size = protocol::WriteGvspHeader(header, bytes);
  if (socket_.SendTo(bytes, size, to)) {
    ++counters_.packets;
  } else {
    ++counters_.failed;
  }
}

}  // namespace kdgige::device

/*
 * Parses and writes GVSP packets in layers: first the packet header, then the leader, trailer or
 * multi-part prefix found in its payload. The payload type selects which fields a leader or
 * trailer has, and the encoder and decoder of each must branch on it alike. Decoded packets and
 * multi-part data point into the caller's buffer and are valid only as long as it is. The two
 * header writers fill a caller's buffer and return the bytes used, while the leader and trailer
 * encoders return vectors.
 */
#include "Gvsp.h"

#include "ByteOrder.h"

namespace kdgige::protocol {
namespace {

constexpr std::uint8_t kExtendedIdBit = 0x80;
constexpr std::uint8_t kFormatMask = 0x0F;

bool IsImageLike(std::uint16_t type) {
  // The chunks flag is removed before comparing, so 0x4001 counts as an image just like 0x0001.
  // The complement is an int, hence the cast back to 16 bits.
  const std::uint16_t base = type & static_cast<std::uint16_t>(~kPayloadChunksFlag);
  return base == kPayloadImage || base == kPayloadMultiZone;
}

bool HasPayloadSize(std::uint16_t type) {
  const std::uint16_t base = type & static_cast<std::uint16_t>(~kPayloadChunksFlag);
  return base == kPayloadRawData || base == kPayloadFile || base == kPayloadJpeg ||
         base == kPayloadJpeg2000;
}

// Stops before `paddingY`, which callers read themselves; WriteImage stops at the same point.
void ReadImage(ByteReader& r, ImageInfo& image) {
  image.pixelFormat = r.U32();
  image.width = r.U32();
  image.height = r.U32();
  image.offsetX = r.U32();
  image.offsetY = r.U32();
  image.paddingX = r.U16();
}

void WriteImage(ByteWriter& w, const ImageInfo& image) {
  w.U32(image.pixelFormat);
  w.U32(image.width);
  w.U32(image.height);
  w.U32(image.offsetX);
  w.U32(image.offsetY);
  w.U16(image.paddingX);
}

// The low `width` bytes of v, most significant first.
void Store(std::uint64_t v, std::size_t width, std::uint8_t* out) {
  // Writing 0x012345 with width 3 gives 01 23 45. Bytes above the width are dropped, and the width
  // must not exceed 8, the size of the value.
  for (std::size_t i = 0; i < width; ++i) {
    out[i] = static_cast<std::uint8_t>(v >> (8 * (width - 1 - i)));
  }
}

}  // namespace

std::optional<GvspPacket> DecodeGvsp(const std::uint8_t* data, std::size_t size) {
  // Covers every read of the classic header; only the extended branch reads further and needs its
  // own check.
  if (size < kGvspHeaderSize) return std::nullopt;
  GvspPacket p;
  ByteReader r(data, size);
  p.status = r.U16();
  const std::uint16_t second = r.U16();
  const std::uint8_t formatByte = r.U8();
  const std::uint32_t packetId24 = (static_cast<std::uint32_t>(r.U16()) << 8) | r.U8();
  // One byte holds both: 0x83 means extended IDs and format 3, kPayload. The second header word
  // depends on it, being flags in the extended form and the block ID in the classic one.
  p.extendedId = (formatByte & kExtendedIdBit) != 0;
  p.format = static_cast<PacketFormat>(formatByte & kFormatMask);
  if (p.extendedId) {
    p.flags = second;
    p.blockId = r.U64();
    p.packetId = r.U32();
    if (!r.Ok()) return std::nullopt;
  } else {
    p.blockId = second;
    p.packetId = packetId24;
  }
  p.payload = r.Here();
  p.payloadSize = r.Remaining();
  return p;
}

// `out` needs room for 8 bytes, or 20 with extended IDs. The classic form keeps the low 16 bits of
// the block ID and the low 24 of the packet ID, so larger IDs wrap.
std::size_t WriteGvspHeader(const GvspPacket& p, std::uint8_t* out) {
  const std::uint32_t id24 = p.extendedId ? 0 : p.packetId & 0x00FFFFFF;
  const std::uint16_t second = p.extendedId ? p.flags : static_cast<std::uint16_t>(p.blockId);
  Store(p.status, 2, out);
  Store(second, 2, out + 2);
  out[4] = static_cast<std::uint8_t>((p.extendedId ? kExtendedIdBit : 0) |
                                     (static_cast<std::uint8_t>(p.format) & kFormatMask));
  Store(id24, 3, out + 5);
  if (!p.extendedId) return kGvspHeaderSize;
  Store(p.blockId, 8, out + 8);
  Store(p.packetId, 4, out + 16);
  return kGvspExtendedHeaderSize;
}

std::optional<Leader> DecodeLeader(const std::uint8_t* p, std::size_t n) {
  ByteReader r(p, n);
  Leader l;
  l.fieldInfo = r.U8();
  r.Skip(1);
  l.payloadType = r.U16();
  l.timestamp = r.U64();
  if (IsImageLike(l.payloadType)) {
    ReadImage(r, l.image);
    l.image.paddingY = r.U16();
  } else if (HasPayloadSize(l.payloadType)) {
    l.payloadSize = r.U64();
  } else if (l.payloadType == kPayloadMultiPart) {
    // The part count is not transmitted but follows from the length: 96 remaining bytes make 2
    // parts, and 100 are refused.
    if (!r.Ok() || r.Remaining() % kPartInfoSize != 0) return std::nullopt;
    l.partCount = r.Remaining() / kPartInfoSize;
    // Must come before the loop, since `parts` is a fixed array indexed up to this count.
    if (l.partCount == 0 || l.partCount > kMaxParts) return std::nullopt;
    for (std::size_t i = 0; i < l.partCount; ++i) {
      PartInfo& part = l.parts[i];
      part.dataType = r.U16();
      // The 48-bit length arrives as its high 16 bits, then its low 32: 0x0001 and 0x00000010 give
      // 0x100000010.
      part.length = static_cast<std::uint64_t>(r.U16()) << 32;
      part.length |= r.U32();
      part.image.pixelFormat = r.U32();
      r.Skip(2);
      part.sourceId = r.U8();
      r.Skip(1 + 4);  // additional zones, zone directions
      part.dataPurposeId = r.U16();
      part.regionId = r.U16();
      part.image.width = r.U32();
      part.image.height = r.U32();
      part.image.offsetX = r.U32();
      part.image.offsetY = r.U32();
      part.image.paddingX = r.U16();
      r.Skip(2 + 4);
    }
  }
  if (!r.Ok()) return std::nullopt;
  return l;
}

std::vector<std::uint8_t> EncodeLeader(const Leader& l) {
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  w.U8(l.fieldInfo);
  w.U8(0);
  w.U16(l.payloadType);
  w.U64(l.timestamp);
  if (IsImageLike(l.payloadType)) {
    WriteImage(w, l.image);
    w.U16(l.image.paddingY);
  } else if (HasPayloadSize(l.payloadType)) {
    w.U64(l.payloadSize);
  } else if (l.payloadType == kPayloadMultiPart) {
    // The second bound keeps the index inside the array, so parts beyond kMaxParts are not
    // written.
    for (std::size_t i = 0; i < l.partCount && i < kMaxParts; ++i) {
      const PartInfo& part = l.parts[i];
      w.U16(part.dataType);
      w.U16(static_cast<std::uint16_t>(part.length >> 32));
      w.U32(static_cast<std::uint32_t>(part.length));
      w.U32(part.image.pixelFormat);
      w.U16(0);
      w.U8(part.sourceId);
      // Zeros stand in for the fields DecodeLeader skips, keeping each part at kPartInfoSize
      // bytes.
      w.Zeros(1 + 4);
      w.U16(part.dataPurposeId);
      w.U16(part.regionId);
      w.U32(part.image.width);
      w.U32(part.image.height);
      w.U32(part.image.offsetX);
      w.U32(part.image.offsetY);
      w.U16(part.image.paddingX);
      w.Zeros(2 + 4);
    }
  }
  return out;
}

std::optional<Trailer> DecodeTrailer(const std::uint8_t* p, std::size_t n) {
  ByteReader r(p, n);
  Trailer t;
  r.Skip(2);
  t.payloadType = r.U16();
  if (!r.Ok()) return std::nullopt;
  if (!IsImageLike(t.payloadType)) return t;
  // Both fields are optional on the wire. For type 0x4001, 8 remaining bytes give height and
  // layout ID, 4 give the height alone, and fewer leave both unset.
  if (r.Remaining() >= 4) t.height = r.U32();
  if ((t.payloadType & kPayloadChunksFlag) && r.Remaining() >= 4) t.chunkLayoutId = r.U32();
  return t;
}

std::vector<std::uint8_t> EncodeTrailer(const Trailer& t) {
  std::vector<std::uint8_t> out;
  ByteWriter w(out);
  w.U16(0);
  w.U16(t.payloadType);
  if (!IsImageLike(t.payloadType)) return out;
  const bool layout = t.chunkLayoutId && (t.payloadType & kPayloadChunksFlag);
  // The layout ID is found by its position after the height, so a missing height is written as 0
  // when a layout ID follows. It then decodes as 0, not as absent.
  if (t.height || layout) w.U32(t.height.value_or(0));
  if (layout) w.U32(*t.chunkLayoutId);
  return out;
}

std::optional<MultiPartData> DecodeMultiPartData(const std::uint8_t* p, std::size_t n) {
  ByteReader r(p, n);
  MultiPartData d;
  d.partId = r.U8();
  d.zoneInfo = r.U8();
  d.offset = static_cast<std::uint64_t>(r.U16()) << 32;
  d.offset |= r.U32();
  // Only the 8-byte prefix is required; a packet with no data after it decodes with size 0.
  if (!r.Ok()) return std::nullopt;
  d.data = r.Here();
  d.size = r.Remaining();
  return d;
}

std::size_t WriteMultiPartDataHeader(const MultiPartData& d, std::uint8_t* out) {
  out[0] = d.partId;
  out[1] = d.zoneInfo;
  // Writes the low 48 bits of the offset. The data itself is not copied; the caller places it
  // after these 8 bytes.
  Store(d.offset, 6, out + 2);
  return kMultiPartDataHeaderSize;
}

}  // namespace kdgige::protocol

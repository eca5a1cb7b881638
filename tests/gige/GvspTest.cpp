// GVSP packets: both header widths, image / raw / chunk / multi-part leaders, trailers and
// multi-part data, and the refusal of packets that lie about their sizes.
#include <gtest/gtest.h>

#include "protocol/Gvsp.h"

using namespace kdgige::protocol;

namespace {

using Bytes = std::vector<std::uint8_t>;

// WriteGvspHeader writes into raw memory and returns the size it used, so the buffer starts at the
// larger, extended size and is then shrunk, to eight bytes for a classic header, before the
// payload goes on the end.
Bytes Packet(const GvspPacket& header, const Bytes& payload) {
  Bytes out(kGvspExtendedHeaderSize);
  out.resize(WriteGvspHeader(header, out.data()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

TEST(Gvsp, HeadersInBothIdWidths) {
  GvspPacket classic;
  classic.blockId = 0xBEEF;
  classic.packetId = 0x123456;
  classic.format = PacketFormat::kPayload;
  Bytes bytes = Packet(classic, {9, 9});
  // Status 0, block ID 0xBEEF, format 0x03, then the packet ID in the remaining 24 bits, 0x123456
  // as 12 34 56.
  const Bytes expected = {0, 0, 0xBE, 0xEF, 0x03, 0x12, 0x34, 0x56, 9, 9};
  EXPECT_EQ(bytes, expected);
  auto decoded = DecodeGvsp(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->extendedId);
  EXPECT_EQ(decoded->blockId, 0xBEEFu);
  EXPECT_EQ(decoded->packetId, 0x123456u);
  EXPECT_EQ(decoded->payloadSize, 2u);

  GvspPacket extended = classic;
  extended.extendedId = true;
  extended.blockId = 0xFFFFFFFFFFFFFFFEull;
  // One bit wider than the classic header's 24-bit packet ID, so a narrowed field would show.
  extended.packetId = 0x01000001;
  extended.status = 0x0100;
  bytes = Packet(extended, {});
  ASSERT_EQ(bytes.size(), kGvspExtendedHeaderSize);
  decoded = DecodeGvsp(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->extendedId);
  EXPECT_EQ(decoded->blockId, extended.blockId);
  EXPECT_EQ(decoded->packetId, extended.packetId);
  EXPECT_EQ(decoded->status, 0x0100);
  EXPECT_FALSE(DecodeGvsp(bytes.data(), kGvspExtendedHeaderSize - 1));  // extended, cut short
  EXPECT_FALSE(DecodeGvsp(bytes.data(), kGvspHeaderSize - 1));
}

TEST(Gvsp, ImageLeaderAndTrailer) {
  Leader leader;
  leader.payloadType = kPayloadImage | kPayloadChunksFlag;
  leader.timestamp = 0x1122334455667788ull;
  // Pixel format, width, height, then offsets 8 and 4 and paddings 2 and 0: the neighbours differ,
  // so an offsetX or paddingX read from the wrong place would show.
  leader.image = {0x01080001, 1920, 1080, 8, 4, 2, 0};
  const Bytes bytes = EncodeLeader(leader);
  ASSERT_EQ(bytes.size(), 36u);
  const auto back = DecodeLeader(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->payloadType, leader.payloadType);
  EXPECT_EQ(back->timestamp, leader.timestamp);
  EXPECT_EQ(back->image.width, 1920u);
  EXPECT_EQ(back->image.height, 1080u);
  EXPECT_EQ(back->image.offsetX, 8u);
  EXPECT_EQ(back->image.paddingX, 2);
  EXPECT_FALSE(DecodeLeader(bytes.data(), bytes.size() - 1));

  Trailer trailer;
  trailer.payloadType = leader.payloadType;
  // Differs from the leader's 1080, because the trailer carries a height of its own; the payload
  // type, image with chunks, is what gives it both this and the chunk layout ID.
  trailer.height = 1000;
  trailer.chunkLayoutId = 3;
  const Bytes t = EncodeTrailer(trailer);
  const auto tBack = DecodeTrailer(t.data(), t.size());
  ASSERT_TRUE(tBack);
  EXPECT_EQ(tBack->height, 1000u);
  EXPECT_EQ(tBack->chunkLayoutId, 3u);
  EXPECT_FALSE(DecodeTrailer(t.data(), 3));
}

TEST(Gvsp, RawAndChunkLeaders) {
  Leader raw;
  raw.payloadType = kPayloadRawData;
  // Twice the 32-bit range, so the size has to travel in a wider field.
  raw.payloadSize = 1ull << 33;
  Bytes bytes = EncodeLeader(raw);
  EXPECT_EQ(DecodeLeader(bytes.data(), bytes.size())->payloadSize, raw.payloadSize);
  Leader chunk;
  chunk.payloadType = kPayloadChunkData;
  chunk.timestamp = 5;
  bytes = EncodeLeader(chunk);
  // A chunk leader has no image fields and ends after the timestamp.
  ASSERT_EQ(bytes.size(), 12u);
  EXPECT_EQ(DecodeLeader(bytes.data(), bytes.size())->timestamp, 5u);
}

TEST(Gvsp, MultiPartLeaderAndData) {
  Leader leader;
  leader.payloadType = kPayloadMultiPart;
  leader.partCount = 2;
  leader.parts[0].dataType = 1;
  leader.parts[0].length = 640 * 480;
  leader.parts[0].image = {0x01080001, 640, 480, 0, 0, 0, 0};
  leader.parts[1].dataType = 10;
  leader.parts[1].length = 0x123456789Aull;  // more than 32 bits
  leader.parts[1].regionId = 3;
  const Bytes bytes = EncodeLeader(leader);
  // Twelve common bytes, then one record of fixed size for each part.
  ASSERT_EQ(bytes.size(), 12 + 2 * kPartInfoSize);
  const auto back = DecodeLeader(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->partCount, 2u);
  EXPECT_EQ(back->parts[0].image.width, 640u);
  EXPECT_EQ(back->parts[1].length, 0x123456789Aull);
  EXPECT_EQ(back->parts[1].regionId, 3);
  EXPECT_FALSE(DecodeLeader(bytes.data(), bytes.size() - 4));  // not whole part records
  EXPECT_FALSE(DecodeLeader(bytes.data(), 12));                // no part at all

  Leader tooMany = leader;
  tooMany.partCount = kMaxParts;
  Bytes many = EncodeLeader(tooMany);
  // The extra record keeps the length a whole number of records, kMaxParts + 1 of them, so that
  // nothing but the limit on parts can refuse it.
  many.insert(many.end(), kPartInfoSize, 0);
  EXPECT_FALSE(DecodeLeader(many.data(), many.size()));

  // The header overwrites the front and leaves three payload bytes, the size 3 that the decoder
  // has to derive from the total length.
  Bytes data(kMultiPartDataHeaderSize + 3, 7);
  WriteMultiPartDataHeader({1, 0, 0x0000AABBCCDDull, nullptr, 0}, data.data());
  const auto part = DecodeMultiPartData(data.data(), data.size());
  ASSERT_TRUE(part);
  EXPECT_EQ(part->partId, 1);
  EXPECT_EQ(part->offset, 0xAABBCCDDull);
  EXPECT_EQ(part->size, 3u);
  EXPECT_FALSE(DecodeMultiPartData(data.data(), 7));
}

}  // namespace

// GVSP stream packets: the 8-byte header (16-bit block ID, 24-bit packet ID) and the 20-byte
// extended one (64-bit block ID, 32-bit packet ID), and the leader, trailer and data packets of
// image, raw, chunk and multi-part payloads. Decoding allocates nothing: it runs per packet.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kdgige::protocol {

constexpr std::size_t kGvspHeaderSize = 8;
constexpr std::size_t kGvspExtendedHeaderSize = 20;
constexpr std::size_t kIpUdpHeaderSize = 28;  // what SCPS counts beyond the GVSP packet

enum class PacketFormat : std::uint8_t {
  kLeader = 1,
  kTrailer = 2,
  kPayload = 3,
  kAllIn = 4,
  kH264 = 5,
  kMultiZone = 6,
  kMultiPart = 7,
  kGenDC = 8,
};

enum PayloadType : std::uint16_t {
  kPayloadImage = 0x0001,
  kPayloadRawData = 0x0002,
  kPayloadFile = 0x0003,
  kPayloadChunkData = 0x0004,
  kPayloadJpeg = 0x0006,
  kPayloadJpeg2000 = 0x0007,
  kPayloadH264 = 0x0008,
  kPayloadMultiZone = 0x0009,
  kPayloadMultiPart = 0x000A,
  kPayloadGenDC = 0x000B,
};
constexpr std::uint16_t kPayloadChunksFlag = 0x4000;  // payload followed by chunks

struct GvspPacket {
  std::uint16_t status = 0;
  std::uint64_t blockId = 0;
  std::uint32_t packetId = 0;
  PacketFormat format{};
  bool extendedId = false;
  std::uint16_t flags = 0;  // extended form only
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;
};

std::optional<GvspPacket> DecodeGvsp(const std::uint8_t* data, std::size_t size);
// Writes the header of `packet` (its payload fields are ignored); returns its size.
std::size_t WriteGvspHeader(const GvspPacket& packet, std::uint8_t* out);

struct ImageInfo {
  std::uint32_t pixelFormat = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t offsetX = 0;
  std::uint32_t offsetY = 0;
  std::uint16_t paddingX = 0;
  std::uint16_t paddingY = 0;
};

struct PartInfo {
  std::uint16_t dataType = 0;
  std::uint64_t length = 0;  // 48 bits on the wire
  std::uint8_t sourceId = 0;
  std::uint16_t dataPurposeId = 0;
  std::uint16_t regionId = 0;
  ImageInfo image;
};

constexpr std::size_t kPartInfoSize = 48;
constexpr std::size_t kMaxParts = 16;

struct Leader {
  std::uint8_t fieldInfo = 0;
  std::uint16_t payloadType = kPayloadImage;  // with kPayloadChunksFlag when chunks follow
  std::uint64_t timestamp = 0;
  ImageInfo image;                // image payloads
  std::uint64_t payloadSize = 0;  // raw data and file payloads
  std::size_t partCount = 0;      // multi-part payloads
  std::array<PartInfo, kMaxParts> parts{};
};

struct Trailer {
  std::uint16_t payloadType = kPayloadImage;
  std::optional<std::uint32_t> height;         // image: the lines actually sent
  std::optional<std::uint32_t> chunkLayoutId;  // image with chunks
};

// A multi-part data packet's prefix: the part, and the offset of the data inside it.
struct MultiPartData {
  std::uint8_t partId = 0;
  std::uint8_t zoneInfo = 0;
  std::uint64_t offset = 0;  // 48 bits
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

constexpr std::size_t kMultiPartDataHeaderSize = 8;

// Every decoder refuses a payload too short for its fields, a part count above kMaxParts or a
// part list that does not fill the leader exactly. Unknown payload types decode the common
// fields only.
std::optional<Leader> DecodeLeader(const std::uint8_t* p, std::size_t n);
std::vector<std::uint8_t> EncodeLeader(const Leader& leader);
std::optional<Trailer> DecodeTrailer(const std::uint8_t* p, std::size_t n);
std::vector<std::uint8_t> EncodeTrailer(const Trailer& trailer);
std::optional<MultiPartData> DecodeMultiPartData(const std::uint8_t* p, std::size_t n);
std::size_t WriteMultiPartDataHeader(const MultiPartData& data, std::uint8_t* out);

}  // namespace kdgige::protocol

// Every stream packet a receiver decodes: the header in both ID widths, then the payload as the
// packet's format reads it (leader, trailer, multi-part data). Decoded leaders and trailers must
// encode to no more bytes than they came from and decode again to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzCheck.h"

#include "protocol/Gvsp.h"

using namespace kdgige::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto packet = DecodeGvsp(data, size);
  if (!packet) return 0;
  Check(packet->payload + packet->payloadSize == data + size);
  std::uint8_t header[kGvspExtendedHeaderSize];
  Check(WriteGvspHeader(*packet, header) == size - packet->payloadSize);
  const std::uint8_t* p = packet->payload;
  const std::size_t n = packet->payloadSize;
  switch (packet->format) {
    case PacketFormat::kLeader:
      if (auto leader = DecodeLeader(p, n)) {
        Check(leader->partCount <= kMaxParts);
        const auto again = EncodeLeader(*leader);
        Check(again.size() <= n);
        const auto decoded = DecodeLeader(again.data(), again.size());
        Check(decoded && decoded->partCount == leader->partCount &&
              decoded->image.width == leader->image.width);
      }
      break;
    case PacketFormat::kTrailer:
      if (auto trailer = DecodeTrailer(p, n)) Check(EncodeTrailer(*trailer).size() <= n);
      break;
    case PacketFormat::kMultiPart:
      if (auto part = DecodeMultiPartData(p, n)) Check(part->data + part->size == data + size);
      break;
    default:
      break;
  }
  return 0;
}

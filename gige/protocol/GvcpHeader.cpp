/*
 * Frames GVCP payloads into whole datagrams and takes received ones apart. Commands and
 * acknowledgements share the layout of four 16-bit words and differ in the first: key and flags
 * for a command, status for an acknowledgement. Encoders return an owned buffer, but decoders
 * return a pointer into the caller's datagram, which must outlive the result.
 */
#include "GvcpHeader.h"

#include "ByteOrder.h"

namespace kdgige::protocol {
namespace {

std::vector<std::uint8_t> WithHeader(std::uint16_t first, std::uint16_t second, std::uint16_t id,
                                     const std::vector<std::uint8_t>& payload) {
  std::vector<std::uint8_t> out;
  out.reserve(kGvcpHeaderSize + payload.size());
  ByteWriter w(out);
  w.U16(first);
  w.U16(second);
  w.U16(static_cast<std::uint16_t>(payload.size()));
  w.U16(id);
  w.Bytes(payload.data(), payload.size());
  return out;
}

}  // namespace

std::optional<GvcpCommand> DecodeCommand(const std::uint8_t* data, std::size_t size) {
  ByteReader r(data, size);
  GvcpCommand c;
  const std::uint8_t key = r.U8();
  c.flags = r.U8();
  c.message = static_cast<Message>(r.U16());
  const std::uint16_t length = r.U16();
  c.requestId = r.U16();
  // With 12 bytes received, 4 remain after the header, so a length of 4 passes and 5 is refused.
  // The message number is not checked, so callers must expect values outside the enum.
  if (!r.Ok() || key != kGvcpKey || length > r.Remaining()) return std::nullopt;
  c.payload = r.Here();
  c.payloadSize = length;
  return c;
}

std::optional<GvcpAck> DecodeAck(const std::uint8_t* data, std::size_t size) {
  ByteReader r(data, size);
  GvcpAck a;
  a.status = r.U16();
  a.message = static_cast<Message>(r.U16());
  const std::uint16_t length = r.U16();
  a.ackId = r.U16();
  // There is no key byte to test here; only the header size and the length decide.
  if (!r.Ok() || length > r.Remaining()) return std::nullopt;
  a.payload = r.Here();
  a.payloadSize = length;
  return a;
}

std::vector<std::uint8_t> EncodeCommand(Message message, std::uint8_t flags,
                                        std::uint16_t requestId,
                                        const std::vector<std::uint8_t>& payload) {
  // Key 0x42 with flags 0x01 becomes 0x4201, which DecodeCommand reads back as two single bytes.
  return WithHeader(static_cast<std::uint16_t>((kGvcpKey << 8) | flags),
                    static_cast<std::uint16_t>(message), requestId, payload);
}

std::vector<std::uint8_t> EncodeAck(Message message, std::uint16_t status, std::uint16_t ackId,
                                    const std::vector<std::uint8_t>& payload) {
  return WithHeader(status, static_cast<std::uint16_t>(message), ackId, payload);
}

}  // namespace kdgige::protocol

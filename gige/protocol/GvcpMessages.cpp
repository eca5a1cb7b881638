/*
 * Builds and parses the payloads that sit behind a GVCP header. Each decoder checks the length
 * before it reads, so the field reads that follow cannot run past the payload, and a failed check
 * gives nullopt rather than a partial result. Encoders do not apply the size limits, so callers
 * must keep lists and data within what the decoders accept. Register reads and their
 * acknowledgements share one word-list format, and PENDING_ACK borrows the write
 * acknowledgement's.
 */
#include "GvcpMessages.h"

#include "ByteOrder.h"

namespace kdgige::protocol {
namespace {

// A whole number of 32-bit words, at least one, at most `maxWords`.
bool Words(std::size_t n, std::size_t wordSize, std::size_t maxWords) {
  // For 4-byte words and a limit of 135, 540 bytes pass, while 0, 6 and 544 are refused.
  return n > 0 && n % wordSize == 0 && n / wordSize <= maxWords;
}

std::optional<std::vector<std::uint32_t>> DecodeWords(const std::uint8_t* p, std::size_t n) {
  if (!Words(n, 4, kMaxReadRegisters)) return std::nullopt;
  ByteReader r(p, n);
  // Sized from the checked length, so the loop consumes the payload exactly and the allocation
  // stays bounded.
  std::vector<std::uint32_t> words(n / 4);
  for (auto& word : words) word = r.U32();
  return words;
}

Payload EncodeWords(const std::vector<std::uint32_t>& words) {
  Payload out;
  ByteWriter w(out);
  for (const auto word : words) w.U32(word);
  return out;
}

}  // namespace

Payload EncodeReadReg(const std::vector<std::uint32_t>& addresses) {
  return EncodeWords(addresses);
}
std::optional<std::vector<std::uint32_t>> DecodeReadReg(const std::uint8_t* p, std::size_t n) {
  return DecodeWords(p, n);
}
Payload EncodeReadRegAck(const std::vector<std::uint32_t>& values) {
  return EncodeWords(values);
}
std::optional<std::vector<std::uint32_t>> DecodeReadRegAck(const std::uint8_t* p, std::size_t n) {
  return DecodeWords(p, n);
}

Payload EncodeWriteReg(const std::vector<RegisterWrite>& writes) {
  Payload out;
  ByteWriter w(out);
  for (const auto& write : writes) {
    w.U32(write.address);
    w.U32(write.value);
  }
  return out;
}

std::optional<std::vector<RegisterWrite>> DecodeWriteReg(const std::uint8_t* p, std::size_t n) {
  // Each write is an address and value pair of 8 bytes, so the limit of 67 writes allows 536
  // bytes.
  if (!Words(n, 8, kMaxWriteRegisters)) return std::nullopt;
  ByteReader r(p, n);
  std::vector<RegisterWrite> writes(n / 8);
  for (auto& write : writes) {
    write.address = r.U32();
    write.value = r.U32();
  }
  return writes;
}

Payload EncodeWriteAck(std::uint16_t index) {
  Payload out;
  ByteWriter w(out);
  w.U16(0);
  w.U16(index);
  return out;
}

std::optional<std::uint16_t> DecodeWriteAck(const std::uint8_t* p, std::size_t n) {
  if (n != 4) return std::nullopt;
  ByteReader r(p, n);
  // The reserved half is skipped without being checked, so a nonzero value there does not refuse
  // the payload.
  r.Skip(2);
  return r.U16();
}

Payload EncodeReadMem(const ReadMemCommand& command) {
  Payload out;
  ByteWriter w(out);
  w.U32(command.address);
  w.U16(0);
  w.U16(command.count);
  return out;
}

std::optional<ReadMemCommand> DecodeReadMem(const std::uint8_t* p, std::size_t n) {
  if (n != 8) return std::nullopt;
  ByteReader r(p, n);
  ReadMemCommand c;
  c.address = r.U32();
  r.Skip(2);
  c.count = r.U16();
  // The count is in bytes, not words: 4 to 536 in steps of 4. The upper limit leaves room for the
  // address in the reply, as 4 + 536 fills the 540-byte payload.
  if (c.count == 0 || c.count % 4 != 0 || c.count > kMaxMemoryBytes) return std::nullopt;
  return c;
}

Payload EncodeMemoryData(const MemoryData& data) {
  Payload out;
  ByteWriter w(out);
  w.U32(data.address);
  w.Bytes(data.data.data(), data.data.size());
  return out;
}

std::optional<MemoryData> DecodeMemoryData(const std::uint8_t* p, std::size_t n) {
  // At least the address and one word must be present. Testing n < 8 first also keeps n - 4 from
  // wrapping.
  if (n < 8 || !Words(n - 4, 4, kMaxMemoryBytes / 4)) return std::nullopt;
  ByteReader r(p, n);
  MemoryData d;
  d.address = r.U32();
  d.data.assign(r.Here(), r.Here() + r.Remaining());
  return d;
}

Payload EncodePendingAck(std::uint16_t timeToCompletionMs) {
  return EncodeWriteAck(timeToCompletionMs);  // the same layout: reserved, then 16 bits
}

std::optional<std::uint16_t> DecodePendingAck(const std::uint8_t* p, std::size_t n) {
  return DecodeWriteAck(p, n);
}

Payload EncodePacketResend(const PacketResendCommand& command) {
  Payload out;
  ByteWriter w(out);
  w.U16(command.streamChannel);
  // The extended form sends zero here and appends the full 64-bit block ID at the end; the classic
  // form keeps only the low 16 bits.
  w.U16(command.extendedId ? 0 : static_cast<std::uint16_t>(command.blockId));
  constexpr std::uint32_t kPacketIdMask = 0x00FFFFFF;
  w.U32(command.extendedId ? command.firstPacketId : command.firstPacketId & kPacketIdMask);
  w.U32(command.extendedId ? command.lastPacketId : command.lastPacketId & kPacketIdMask);
  if (command.extendedId) w.U64(command.blockId);
  return out;
}

std::optional<PacketResendCommand> DecodePacketResend(const std::uint8_t* p, std::size_t n,
                                                      bool extendedId) {
  // The form comes from the caller, not from the bytes: 2 + 2 + 4 + 4 = 12, plus 8 for the long
  // block ID.
  if (n != (extendedId ? 20u : 12u)) return std::nullopt;
  ByteReader r(p, n);
  PacketResendCommand c;
  c.extendedId = extendedId;
  c.streamChannel = r.U16();
  c.blockId = r.U16();
  c.firstPacketId = r.U32();
  c.lastPacketId = r.U32();
  if (extendedId) {
    c.blockId = r.U64();
  } else {
    // Masking must precede the range test below. Raw values 0xFF000002 and 0x00000005 mean packets
    // 2 to 5, but unmasked they would look reversed and be refused.
    c.firstPacketId &= 0x00FFFFFF;
    c.lastPacketId &= 0x00FFFFFF;
  }
  // Equal IDs are valid and ask for a single packet.
  if (c.lastPacketId < c.firstPacketId) return std::nullopt;
  return c;
}

Payload EncodeAction(const ActionCommand& command) {
  Payload out;
  ByteWriter w(out);
  w.U32(command.deviceKey);
  w.U32(command.groupKey);
  w.U32(command.groupMask);
  // Presence decides, not the value: a time of 0 is still written and makes the payload 20 bytes
  // instead of 12.
  if (command.actionTime) w.U64(*command.actionTime);
  return out;
}

std::optional<ActionCommand> DecodeAction(const std::uint8_t* p, std::size_t n, bool scheduled) {
  // A payload whose length disagrees with the scheduled flag is refused, so `actionTime` is set
  // exactly when `scheduled` is true.
  if (n != (scheduled ? 20u : 12u)) return std::nullopt;
  ByteReader r(p, n);
  ActionCommand c;
  c.deviceKey = r.U32();
  c.groupKey = r.U32();
  c.groupMask = r.U32();
  if (scheduled) c.actionTime = r.U64();
  return c;
}

}  // namespace kdgige::protocol

// The payloads of the register, memory, PENDING_ACK, ACTION and PACKETRESEND messages: one
// encoder and one decoder each. Decoders take the payload view of GvcpCommand / GvcpAck and
// refuse any payload whose length does not fit the message exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "GvcpHeader.h"

namespace kdgige::protocol {

// Registers are 32-bit and 4-byte aligned; memory transfers are whole 32-bit words.
constexpr std::size_t kMaxReadRegisters = kGvcpMaxPayload / 4;
constexpr std::size_t kMaxWriteRegisters = kMaxReadRegisters / 2;
constexpr std::size_t kMaxMemoryBytes = 536;  // payload less READMEM_ACK's address word

using Payload = std::vector<std::uint8_t>;

struct RegisterWrite {
  std::uint32_t address = 0;
  std::uint32_t value = 0;
};

struct ReadMemCommand {
  std::uint32_t address = 0;
  std::uint16_t count = 0;
};

struct MemoryData {  // READMEM_ACK and WRITEMEM_CMD
  std::uint32_t address = 0;
  std::vector<std::uint8_t> data;
};

struct PacketResendCommand {
  std::uint16_t streamChannel = 0;
  std::uint64_t blockId = 0;
  std::uint32_t firstPacketId = 0;
  std::uint32_t lastPacketId = 0;
  bool extendedId = false;  // 64-bit block ID and 32-bit packet IDs; sent with kFlagExtendedId
};

struct ActionCommand {
  std::uint32_t deviceKey = 0;
  std::uint32_t groupKey = 0;
  std::uint32_t groupMask = 0;
  std::optional<std::uint64_t> actionTime;  // sent with kFlagScheduledAction
};

Payload EncodeReadReg(const std::vector<std::uint32_t>& addresses);
std::optional<std::vector<std::uint32_t>> DecodeReadReg(const std::uint8_t* p, std::size_t n);
Payload EncodeReadRegAck(const std::vector<std::uint32_t>& values);
std::optional<std::vector<std::uint32_t>> DecodeReadRegAck(const std::uint8_t* p, std::size_t n);

Payload EncodeWriteReg(const std::vector<RegisterWrite>& writes);
std::optional<std::vector<RegisterWrite>> DecodeWriteReg(const std::uint8_t* p, std::size_t n);
// WRITEREG_ACK and WRITEMEM_ACK: the index of the first write that failed (or the count done).
Payload EncodeWriteAck(std::uint16_t index);
std::optional<std::uint16_t> DecodeWriteAck(const std::uint8_t* p, std::size_t n);

Payload EncodeReadMem(const ReadMemCommand& command);
std::optional<ReadMemCommand> DecodeReadMem(const std::uint8_t* p, std::size_t n);
Payload EncodeMemoryData(const MemoryData& data);
std::optional<MemoryData> DecodeMemoryData(const std::uint8_t* p, std::size_t n);

// PENDING_ACK: the milliseconds the device still needs before its real acknowledgement.
Payload EncodePendingAck(std::uint16_t timeToCompletionMs);
std::optional<std::uint16_t> DecodePendingAck(const std::uint8_t* p, std::size_t n);

Payload EncodePacketResend(const PacketResendCommand& command);
std::optional<PacketResendCommand> DecodePacketResend(const std::uint8_t* p, std::size_t n,
                                                      bool extendedId);

Payload EncodeAction(const ActionCommand& command);
std::optional<ActionCommand> DecodeAction(const std::uint8_t* p, std::size_t n, bool scheduled);

}  // namespace kdgige::protocol

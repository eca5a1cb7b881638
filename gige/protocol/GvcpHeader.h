// The eight-byte GVCP header of commands and acknowledgements, the message numbers and the
// protocol's size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kdgige::protocol {

constexpr std::uint16_t kGvcpPort = 3956;
constexpr std::uint8_t kGvcpKey = 0x42;
constexpr std::size_t kGvcpHeaderSize = 8;
// A GVCP datagram fits the smallest IP datagram every host takes: 576 - 20 (IP) - 8 (UDP).
constexpr std::size_t kGvcpMaxDatagram = 548;
constexpr std::size_t kGvcpMaxPayload = kGvcpMaxDatagram - kGvcpHeaderSize;

// Command flags (byte 1 of a command).
constexpr std::uint8_t kFlagAckRequired = 0x01;
constexpr std::uint8_t kFlagAllowBroadcastAck = 0x10;  // DISCOVERY_CMD
constexpr std::uint8_t kFlagExtendedId = 0x10;         // PACKETRESEND, EVENT, EVENTDATA
constexpr std::uint8_t kFlagScheduledAction = 0x80;    // ACTION_CMD carries an action time

enum class Message : std::uint16_t {
  kDiscovery = 0x0002,
  kDiscoveryAck = 0x0003,
  kForceIp = 0x0004,
  kForceIpAck = 0x0005,
  kPacketResend = 0x0040,
  kReadReg = 0x0080,
  kReadRegAck = 0x0081,
  kWriteReg = 0x0082,
  kWriteRegAck = 0x0083,
  kReadMem = 0x0084,
  kReadMemAck = 0x0085,
  kWriteMem = 0x0086,
  kWriteMemAck = 0x0087,
  kPendingAck = 0x0089,
  kEvent = 0x00C0,
  kEventAck = 0x00C1,
  kEventData = 0x00C2,
  kEventDataAck = 0x00C3,
  kAction = 0x0100,
  kActionAck = 0x0101,
};

// The acknowledgement that answers a command (PACKETRESEND has none).
constexpr Message AckOf(Message command) {
  return static_cast<Message>(static_cast<std::uint16_t>(command) + 1);
}

// A decoded datagram: the header's fields and a view of exactly `length` payload bytes.
struct GvcpCommand {
  std::uint8_t flags = 0;
  Message message{};
  std::uint16_t requestId = 0;
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;
};

struct GvcpAck {
  std::uint16_t status = 0;
  Message message{};
  std::uint16_t ackId = 0;
  const std::uint8_t* payload = nullptr;
  std::size_t payloadSize = 0;
};

// Whole datagrams: header plus payload. The length field must not exceed what arrived; bytes
// past it are ignored. A command needs the key byte.
std::optional<GvcpCommand> DecodeCommand(const std::uint8_t* data, std::size_t size);
std::optional<GvcpAck> DecodeAck(const std::uint8_t* data, std::size_t size);

std::vector<std::uint8_t> EncodeCommand(Message message, std::uint8_t flags,
                                        std::uint16_t requestId,
                                        const std::vector<std::uint8_t>& payload);
std::vector<std::uint8_t> EncodeAck(Message message, std::uint16_t status, std::uint16_t ackId,
                                    const std::vector<std::uint8_t>& payload);

}  // namespace kdgige::protocol

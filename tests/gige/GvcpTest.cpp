// GVCP messages: every command and acknowledgement encodes and decodes to the same fields, and
// every decoder refuses a length or an offset that does not fit.
#include <gtest/gtest.h>

#include "protocol/Discovery.h"
#include "protocol/GvcpEvents.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"
#include "protocol/GvcpStatus.h"

using namespace kdgige::protocol;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A command is an eight-byte header followed by its payload, and the length field counts the
// payload alone. The test pins the bytes on the wire before it decodes them, because a mistake
// shared by encoder and decoder would survive a mere round trip.
TEST(Gvcp, CommandHeaderIsBigEndianWithKeyAndExactLength) {
  const Bytes datagram =
      EncodeCommand(Message::kReadReg, kFlagAckRequired, 0x1234, EncodeReadReg({0x0A00, 0x0938}));
  // Reading across: key 0x42, flags 0x01, message 0x0080, length 0x0008 for two four-byte
  // addresses, request ID 0x1234, then the addresses 0x00000A00 and 0x00000938.
  const Bytes expected = {0x42, 0x01, 0x00, 0x80, 0x00, 0x08, 0x12, 0x34,
                          0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x09, 0x38};
  EXPECT_EQ(datagram, expected);
  const auto command = DecodeCommand(datagram.data(), datagram.size());
  ASSERT_TRUE(command);
  EXPECT_EQ(command->message, Message::kReadReg);
  EXPECT_EQ(command->requestId, 0x1234);
  EXPECT_EQ(DecodeReadReg(command->payload, command->payloadSize),
            (std::vector<std::uint32_t>{0x0A00, 0x0938}));

  Bytes wrongKey = datagram;
  wrongKey[0] = 0x43;
  EXPECT_FALSE(DecodeCommand(wrongKey.data(), wrongKey.size()));
  EXPECT_FALSE(DecodeCommand(datagram.data(), datagram.size() - 1));  // length says 8
  EXPECT_FALSE(DecodeCommand(datagram.data(), 7));
}

// An acknowledgement has its status where a command has key and flags, and returns the request's
// ID as ackId so that the sender can match the two. An error status does not keep the payload from
// being decoded: the count 1 still comes back.
TEST(Gvcp, AckHeaderCarriesStatusAndId) {
  const Bytes datagram =
      EncodeAck(Message::kWriteRegAck, kStatusAccessDenied, 7, EncodeWriteAck(1));
  const auto ack = DecodeAck(datagram.data(), datagram.size());
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->status, kStatusAccessDenied);
  EXPECT_EQ(ack->message, AckOf(Message::kWriteReg));
  EXPECT_EQ(ack->ackId, 7);
  EXPECT_EQ(DecodeWriteAck(ack->payload, ack->payloadSize), 1);
  EXPECT_EQ(StatusName(kStatusAccessDenied), "ACCESS_DENIED (0x8006)");
  // A code without a name still yields text, with the number in hex.
  EXPECT_EQ(StatusName(0x8123), "status 0x8123");
}

TEST(Gvcp, RegisterAndMemoryPayloadsRoundTrip) {
  const std::vector<RegisterWrite> writes = {{0x0A00, 2}, {0x0D00, 5000}};
  const Bytes w = EncodeWriteReg(writes);
  const auto decodedWrites = DecodeWriteReg(w.data(), w.size());
  ASSERT_TRUE(decodedWrites);
  ASSERT_EQ(decodedWrites->size(), 2u);
  EXPECT_EQ((*decodedWrites)[1].address, 0x0D00u);
  EXPECT_EQ((*decodedWrites)[1].value, 5000u);

  const Bytes r = EncodeReadMem({0x200, 512});
  const auto readMem = DecodeReadMem(r.data(), r.size());
  ASSERT_TRUE(readMem);
  EXPECT_EQ(readMem->address, 0x200u);
  EXPECT_EQ(readMem->count, 512);

  const MemoryData memory{0x10000, {1, 2, 3, 4, 5, 6, 7, 8}};
  const Bytes m = EncodeMemoryData(memory);
  const auto decodedMemory = DecodeMemoryData(m.data(), m.size());
  ASSERT_TRUE(decodedMemory);
  EXPECT_EQ(decodedMemory->address, 0x10000u);
  EXPECT_EQ(decodedMemory->data, memory.data);

  const Bytes pending = EncodePendingAck(250);
  EXPECT_EQ(DecodePendingAck(pending.data(), pending.size()), 250);
}

TEST(Gvcp, DecodersRefuseLengthsThatDoNotFit) {
  // Longer than the largest literal length below (544), so a decoder that wrongly accepts such a
  // case still reads inside the buffer. The zeros also give the READMEM case its count of zero.
  const Bytes bytes(600, 0);
  // The decoders return different optional types, so each row keeps just whether a value came
  // back.
  struct Case {
    const char* what;
    bool decoded;
  };
  // How the lengths miss: 12 is one and a half eight-byte address and value pairs, 10 is a
  // four-byte address plus six data bytes, 544 is 136 words for READREG or an address plus 540
  // data bytes, and 8 and 12 fall short of the 12-byte classic and 20-byte extended resend.
  const Case cases[] = {
      {"READREG empty", DecodeReadReg(bytes.data(), 0).has_value()},
      {"READREG not whole words", DecodeReadReg(bytes.data(), 6).has_value()},
      {"READREG past the datagram", DecodeReadReg(bytes.data(), 544).has_value()},
      {"WRITEREG half a pair", DecodeWriteReg(bytes.data(), 12).has_value()},
      {"WRITE_ACK short", DecodeWriteAck(bytes.data(), 2).has_value()},
      {"READMEM count zero", DecodeReadMem(bytes.data(), 8).has_value()},
      {"READMEM long", DecodeReadMem(bytes.data(), 12).has_value()},
      {"memory without data", DecodeMemoryData(bytes.data(), 4).has_value()},
      {"memory not whole words", DecodeMemoryData(bytes.data(), 10).has_value()},
      {"memory past the limit", DecodeMemoryData(bytes.data(), 544).has_value()},
      {"PACKETRESEND short", DecodePacketResend(bytes.data(), 8, false).has_value()},
      {"extended PACKETRESEND short", DecodePacketResend(bytes.data(), 12, true).has_value()},
      {"ACTION scheduled without time", DecodeAction(bytes.data(), 12, true).has_value()},
      {"DISCOVERY_ACK short", DecodeDiscoveryAck(bytes.data(), kDiscoveryAckSize - 1).has_value()},
      {"EVENT partial", DecodeEvents(bytes.data(), 20, false).has_value()},
      {"EVENT empty", DecodeEvents(bytes.data(), 0, false).has_value()},
      {"EVENTDATA short", DecodeEventData(bytes.data(), 10, false).has_value()},
  };
  for (const auto& c : cases) EXPECT_FALSE(c.decoded) << c.what;

  Bytes readMem = EncodeReadMem({0, 6});  // not a whole number of words
  EXPECT_FALSE(DecodeReadMem(readMem.data(), readMem.size()));
  // Here the length is right and the contents are refused: the range runs from packet 9 to packet
  // 3.
  Bytes resend = EncodePacketResend({0, 5, 9, 3, false});  // last before first
  EXPECT_FALSE(DecodePacketResend(resend.data(), resend.size(), false));
}

TEST(Gvcp, DiscoveryAckRoundTripsEveryField) {
  DeviceIdentity d;
  d.mac = 0x0011223344AAull;
  d.ip = 0x7F000002;
  d.subnet = 0xFF000000;
  d.gateway = 0x7F000001;
  d.manufacturer = "Maker";
  d.model = "Model-1";
  d.version = "1.2.3";
  d.manufacturerInfo = "info";
  d.serial = "SN0001";
  d.userName = "left camera";
  const Bytes bytes = EncodeDiscoveryAck(d);
  ASSERT_EQ(bytes.size(), kDiscoveryAckSize);
  EXPECT_EQ(bytes[0x24], 0x7F);  // current IP at its bootstrap offset
  EXPECT_EQ(bytes[0xD8], 'S');   // serial number likewise
  const auto back = DecodeDiscoveryAck(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->mac, d.mac);
  EXPECT_EQ(back->ip, d.ip);
  EXPECT_EQ(back->subnet, d.subnet);
  EXPECT_EQ(back->gateway, d.gateway);
  EXPECT_EQ(back->model, d.model);
  EXPECT_EQ(back->serial, d.serial);
  EXPECT_EQ(back->userName, d.userName);
  EXPECT_EQ(MacText(d.mac), "00:11:22:33:44:aa");
  EXPECT_EQ(Ipv4Text(d.ip), "127.0.0.2");

  DeviceIdentity longName;
  // Forty characters go in and sixteen come back. The total size must stay the same, or the user
  // name behind the serial number would move off its offset.
  longName.serial = std::string(40, 'x');  // cut to its field
  const Bytes cut = EncodeDiscoveryAck(longName);
  ASSERT_EQ(cut.size(), kDiscoveryAckSize);
  EXPECT_EQ(DecodeDiscoveryAck(cut.data(), cut.size())->serial, std::string(16, 'x'));
}

// The form is an argument of the decoder, not something it finds in the payload: classic takes 12
// bytes, extended 20, with a 64-bit block ID and 32-bit packet IDs.
TEST(Gvcp, ResendAndActionInBothForms) {
  const PacketResendCommand classic{1, 0x1234, 5, 9, false};
  Bytes bytes = EncodePacketResend(classic);
  ASSERT_EQ(bytes.size(), 12u);
  auto back = DecodePacketResend(bytes.data(), bytes.size(), false);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blockId, 0x1234u);
  EXPECT_EQ(back->lastPacketId, 9u);

  // Neither ID fits the classic form: 0x01000000 is one above the largest 24-bit packet ID and
  // would read back as 0 if cut to 24 bits.
  const PacketResendCommand extended{0, 0x1122334455667788ull, 0x01000000, 0x01000005, true};
  bytes = EncodePacketResend(extended);
  ASSERT_EQ(bytes.size(), 20u);
  back = DecodePacketResend(bytes.data(), bytes.size(), true);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blockId, extended.blockId);
  EXPECT_EQ(back->firstPacketId, 0x01000000u);

  // EncodeAction is given no flag for the schedule, but the decoder is: with true it expects the
  // 64-bit time behind the three 32-bit fields.
  const ActionCommand scheduled{1, 2, 0xFF, 123456789ull};
  bytes = EncodeAction(scheduled);
  const auto action = DecodeAction(bytes.data(), bytes.size(), true);
  ASSERT_TRUE(action);
  EXPECT_EQ(action->groupMask, 0xFFu);
  EXPECT_EQ(action->actionTime, 123456789ull);
}

TEST(Gvcp, EventsInBothForms) {
  DeviceEvent a;
  a.eventId = 0x9001;
  a.blockId = 17;
  a.timestamp = 0x0102030405060708ull;
  DeviceEvent b = a;
  b.eventId = 0x9002;
  b.data = {1, 2, 3, 4};

  // Classic EVENT records have a fixed size and no room for data, which is why the event without
  // data is sent twice here.
  Bytes classic = EncodeEvents({a, a}, false);
  ASSERT_EQ(classic.size(), 2 * kEventSize);
  auto events = DecodeEvents(classic.data(), classic.size(), false);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[1].timestamp, a.timestamp);

  Bytes extended = EncodeEvents({a, b}, true);
  events = DecodeEvents(extended.data(), extended.size(), true);
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[1].data, b.data);
  // The first record has no data and takes 0x18 bytes, so the second starts at 0x18. Its length is
  // big-endian and +1 is the low byte, so the claim becomes at least 255 bytes in a far shorter
  // datagram.
  extended[0x18 + 1] = 0xFF;  // the second event claims more bytes than arrived
  EXPECT_FALSE(DecodeEvents(extended.data(), extended.size(), true));

  const Bytes withData = EncodeEventData(b, false);
  const auto event = DecodeEventData(withData.data(), withData.size(), false);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->eventId, 0x9002);
  EXPECT_EQ(event->data, b.data);
}

}  // namespace

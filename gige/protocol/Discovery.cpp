/*
 * Converts a device's identity to and from the fixed 248-byte discovery acknowledgement, and
 * formats MAC and IPv4 addresses as text. The encoder and decoder walk the same fields in the same
 * order with the same widths, so a change to one must be mirrored in the other. Numbers are
 * big-endian on the wire and in host order in the struct.
 */
#include "Discovery.h"

#include <cstdio>

#include "ByteOrder.h"

namespace kdgige::protocol {
namespace {

constexpr std::size_t kNameWidth = 32;
constexpr std::size_t kInfoWidth = 48;
constexpr std::size_t kShortWidth = 16;
constexpr std::size_t kReservedBeforeIp = 12;

}  // namespace

std::vector<std::uint8_t> EncodeDiscoveryAck(const DeviceIdentity& d) {
  std::vector<std::uint8_t> out;
  out.reserve(kDiscoveryAckSize);
  ByteWriter w(out);
  w.U16(d.versionMajor);
  w.U16(d.versionMinor);
  w.U32(d.deviceMode);
  w.U16(0);
  // Only 16 bits survive the cast, so anything above the MAC's 48 bits is dropped.
  w.U16(static_cast<std::uint16_t>(d.mac >> 32));
  w.U32(static_cast<std::uint32_t>(d.mac));
  w.U32(d.ipConfigOptions);
  w.U32(d.ipConfigCurrent);
  for (const auto address : {d.ip, d.subnet, d.gateway}) {
    w.Zeros(kReservedBeforeIp);
    w.U32(address);
  }
  // Longer texts are cut to the width, possibly in the middle of a UTF-8 character.
  w.Text(d.manufacturer, kNameWidth);
  w.Text(d.model, kNameWidth);
  w.Text(d.version, kNameWidth);
  w.Text(d.manufacturerInfo, kInfoWidth);
  w.Text(d.serial, kShortWidth);
  w.Text(d.userName, kShortWidth);
  return out;
}

std::optional<DeviceIdentity> DecodeDiscoveryAck(const std::uint8_t* p, std::size_t n) {
  if (n < kDiscoveryAckSize) return std::nullopt;
  // Bytes beyond the 248 are accepted but not read.
  ByteReader r(p, kDiscoveryAckSize);
  DeviceIdentity d;
  d.versionMajor = r.U16();
  d.versionMinor = r.U16();
  d.deviceMode = r.U32();
  r.Skip(2);
  // Widened before the shift, because shifting a 32-bit int by 32 is undefined.
  d.mac = static_cast<std::uint64_t>(r.U16()) << 32;
  d.mac |= r.U32();
  d.ipConfigOptions = r.U32();
  d.ipConfigCurrent = r.U32();
  for (auto* address : {&d.ip, &d.subnet, &d.gateway}) {
    r.Skip(kReservedBeforeIp);
    *address = r.U32();
  }
  d.manufacturer = r.Text(kNameWidth);
  d.model = r.Text(kNameWidth);
  d.version = r.Text(kNameWidth);
  d.manufacturerInfo = r.Text(kInfoWidth);
  d.serial = r.Text(kShortWidth);
  d.userName = r.Text(kShortWidth);
  if (!r.Ok()) return std::nullopt;
  return d;
}

std::string MacText(std::uint64_t mac) {
  // Six pairs of digits, five colons and the NUL make 18.
  char text[18];
  std::snprintf(
      text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>((mac >> 40) & 0xFF),
      static_cast<unsigned>((mac >> 32) & 0xFF), static_cast<unsigned>((mac >> 24) & 0xFF),
      static_cast<unsigned>((mac >> 16) & 0xFF), static_cast<unsigned>((mac >> 8) & 0xFF),
      static_cast<unsigned>(mac & 0xFF));
  return text;
}

std::string Ipv4Text(std::uint32_t a) {
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF,
                (a >> 8) & 0xFF, a & 0xFF);
  return text;
}

}  // namespace kdgige::protocol

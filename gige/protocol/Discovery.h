// DISCOVERY_ACK: the device's identity, laid out as the first 248 bootstrap bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdgige::protocol {

constexpr std::size_t kDiscoveryAckSize = 0xF8;

struct DeviceIdentity {
  std::uint16_t versionMajor = 2;
  std::uint16_t versionMinor = 0;
  std::uint32_t deviceMode = 0x80000000;  // big-endian registers, UTF-8 texts
  std::uint64_t mac = 0;                  // low 48 bits
  std::uint32_t ipConfigOptions = 0;
  std::uint32_t ipConfigCurrent = 0;
  std::uint32_t ip = 0;  // host order
  std::uint32_t subnet = 0;
  std::uint32_t gateway = 0;
  std::string manufacturer;      // 32 bytes
  std::string model;             // 32
  std::string version;           // 32
  std::string manufacturerInfo;  // 48
  std::string serial;            // 16
  std::string userName;          // 16
};

std::vector<std::uint8_t> EncodeDiscoveryAck(const DeviceIdentity& identity);
std::optional<DeviceIdentity> DecodeDiscoveryAck(const std::uint8_t* p, std::size_t n);

// "00:11:22:33:44:55" and "198.51.100.1".
std::string MacText(std::uint64_t mac);
std::string Ipv4Text(std::uint32_t address);

}  // namespace kdgige::protocol

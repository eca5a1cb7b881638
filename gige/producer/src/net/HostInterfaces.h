// The host's IPv4 network interfaces, loopback included: one entry per interface, with its
// first (primary) address. Limited broadcasts reach devices on its other subnets too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdgige {

struct HostInterface {
  std::string name;           // "eth0", "lo"
  unsigned index = 0;         // the kernel's interface index
  std::uint32_t address = 0;  // host byte order
  std::uint32_t mask = 0;
  std::uint32_t gateway = 0;  // from the routing table; 0 when it has none
  std::uint64_t mac = 0;
  bool loopback = false;

  std::uint32_t SubnetBroadcast() const { return (address & mask) | ~mask; }
  bool InSubnet(std::uint32_t other) const { return (other & mask) == (address & mask); }
  std::string Id() const;  // the interface's name
};

std::vector<HostInterface> ListHostInterfaces();

}  // namespace kdgige

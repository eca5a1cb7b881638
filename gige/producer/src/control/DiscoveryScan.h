// Finds the GigE Vision devices that answer on one host interface: DISCOVERY_CMD to the
// limited and the subnet broadcast, and to every address named for unicast discovery, sent
// again until the time is up; each device is kept once, by its address.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "net/HostInterfaces.h"
#include "protocol/Discovery.h"

namespace kdgige {

struct FoundDevice {
  protocol::DeviceIdentity identity;
  std::uint32_t address = 0;  // its control channel's
};

std::vector<FoundDevice> Discover(const HostInterface& interface,
                                  const std::vector<std::uint32_t>& unicastTargets,
                                  std::chrono::milliseconds timeout);

}  // namespace kdgige

// ACTION_CMD to a set of devices at once, for cameras that must trigger together: one command
// to each device's control port, then the acknowledgements gathered until all came or the
// time is up.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "net/HostInterfaces.h"
#include "protocol/GvcpMessages.h"

namespace kdgige {

// The number of devices that acknowledged.
std::size_t SendAction(const HostInterface& interface, const std::vector<std::uint32_t>& devices,
                       const protocol::ActionCommand& action, std::chrono::milliseconds timeout);

}  // namespace kdgige

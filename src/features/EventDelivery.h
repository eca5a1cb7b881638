// Hands a device event's bytes to the event ports of a feature map.
#pragma once

#include <cstdint>
#include <vector>

#include "FeatureState.h"

namespace KdGenericDeviceAccess::detail {

// Delivers to every port of the map whose EventID equals `eventID`; their features then read
// these bytes and fire their callbacks on this thread. False when no port carries that ID.
bool DeliverEventData(const FeatureMapState& map, std::uint64_t eventID,
                      const std::vector<std::uint8_t>& data);

}  // namespace KdGenericDeviceAccess::detail

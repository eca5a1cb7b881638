#include "EventDelivery.h"

namespace KdGenericDeviceAccess::detail {

bool DeliverEventData(const FeatureMapState& map, std::uint64_t eventID,
                      const std::vector<std::uint8_t>& data) {
  if (!map.eventAdapter) return false;
  return map.eventAdapter->DeliverEvent(eventID, data.data(),
                                        static_cast<std::int64_t>(data.size())) > 0;
}

}  // namespace KdGenericDeviceAccess::detail

// Remote device events delivered to the device's remote feature map.
#include <stdexcept>

#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Event.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "events/RemoteEvent.h"
#include "features/EventDelivery.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

bool CDevice::DeliverRemoteEvent(const std::shared_ptr<CEvent>& event) {
  return detail::RunOperation("CDevice DeliverRemoteEvent", [&] {
    // These checks throw inside the operation, so a wrong argument is reported under its context
    // like a producer failure.
    if (!event || !detail::InternalAccess::State(*event))
      throw std::invalid_argument("no registered event given");
    const detail::EventState& state = *detail::InternalAccess::State(*event);
    if (state.eventType != GenTL::EVENT_REMOTE_DEVICE)
      throw std::invalid_argument("event type " + std::to_string(state.eventType) +
                                  " carries no remote device event");
    // The local copy keeps the map alive until delivery is done, even if the device is reopened
    // meanwhile.
    const std::shared_ptr<CFeatureMap> map = RemoteFeatureMap();
    // Tested before the event is taken, so no event is consumed without a map to receive it.
    if (!map) throw std::logic_error("the device has no remote feature map: it is not open");
    const auto taken = detail::TakeRemoteEvent(state);
    // Nothing was there to take: a plain false, not a failure.
    if (!taken) return false;
    return detail::DeliverEventData(*detail::InternalAccess::State(*map), taken->id, taken->data);
  });
}

}  // namespace KdGenericDeviceAccess

#pragma once

#include <cstdint>
#include <memory>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// Registers GenTL events on module objects. A null object gives no event and no log line.
class KDGA_API CEventManager final {
 public:
  CEventManager() = delete;

  /// An EventType value on the module's current handle (device feature and remote-device events
  /// on the remote device port); nullptr and one log line when the producer refuses.
  static std::shared_ptr<CEvent> RegisterEvent(const std::shared_ptr<CBuffer>& object,
                                               std::int32_t eventType);
  static std::shared_ptr<CEvent> RegisterEvent(const std::shared_ptr<CDataStream>& object,
                                               std::int32_t eventType);
  static std::shared_ptr<CEvent> RegisterEvent(const std::shared_ptr<CDevice>& object,
                                               std::int32_t eventType);
  static std::shared_ptr<CEvent> RegisterEvent(const std::shared_ptr<CInterface>& object,
                                               std::int32_t eventType);
  static std::shared_ptr<CEvent> RegisterEvent(const std::shared_ptr<CSystem>& object,
                                               std::int32_t eventType);

  /// Unregisters at the producer; the event object itself is left as it is.
  static void UnregisterEvent(const std::shared_ptr<CEvent>& event);
};

}  // namespace KdGenericDeviceAccess

#pragma once

#include <cstdint>
#include <memory>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// One registered GenTL event; made by CEventManager::RegisterEvent.
class KDGA_API CEvent {
 public:
  // Library-internal: the state holds the type, the producer library and the source handle.
  CEvent(detail::LibraryKey, std::shared_ptr<detail::EventState> state);
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  std::int32_t EventType() const noexcept;
  bool IsNewEventAvailable();
  // The buffer handle of the next new-buffer event, or nullptr; never waits.
  void* GetNewBufferData();
  std::shared_ptr<CEventData> GetEventData(std::uint64_t timeout);

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::EventState> state_;
};

}  // namespace KdGenericDeviceAccess

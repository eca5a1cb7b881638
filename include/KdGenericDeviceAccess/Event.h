#pragma once

#include <cstdint>
#include <memory>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One registered GenTL event; made by CEventManager::RegisterEvent. The host polls it: the
/// library never waits for an event on its own.
class KDGA_API CEvent {
 public:
  /// Library-internal: the state holds the type, the producer library and the source handle.
  CEvent(detail::LibraryKey, std::shared_ptr<detail::EventState> state);
  ~CEvent();
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  /// The EventType value it was registered with.
  std::int32_t EventType() const noexcept;
  /// True when the producer has at least one event queued; removes nothing, never waits.
  bool IsNewEventAvailable();
  /// Takes the next new-buffer event and returns its buffer handle, or nullptr; never waits.
  void* GetNewBufferData();
  /// Takes the next event and decodes its ID and value; nullptr at once when none is queued,
  /// else waits at most `timeout` ms inside the producer.
  std::shared_ptr<CEventData> GetEventData(std::uint64_t timeout);

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::EventState> state_;
};

}  // namespace KdGenericDeviceAccess

// The producer calls of a registered event: registration and the event's own queries. Each
// runs in its own handler with its own context text and gives its neutral result on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <GenTL/GenTL.h>
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

// Resolves EventGetData, EventGetDataInfo, EventGetInfo (kept in the state) and
// GCRegisterEvent, registers the event and reads its maximum sizes (none for new-buffer
// events). False when the producer did not register it; -1003 is the one silent refusal.
bool InitializeEvent(EventState& event);

// A size-typed EventGetInfo value, or 0.
std::uint64_t GetEventInfo(const EventState& event, std::int32_t command);

// Takes the next queued new-buffer event without waiting: its buffer handle, or 0 when the
// event data cannot be read. Reports as CEvent::GetNewBufferData.
void* TakeNewBufferHandle(const EventState& event) noexcept;

// The same, but the producer may wait up to timeoutMs for an event. When none came in time:
// nullptr, `arrived` false and no line; otherwise `arrived` is true.
void* WaitNewBufferHandle(const EventState& event, std::uint64_t timeoutMs, bool& arrived) noexcept;

// The next event's raw data in a buffer of the maximum event size, or none.
std::optional<std::vector<std::uint8_t>> GetEventRawData(const EventState& event,
                                                         std::uint64_t timeout);

struct EventInfoBytes {
  std::vector<std::uint8_t> bytes;
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
};

// One item of the event data (EVENT_DATA_ID, EVENT_DATA_VALUE) with its info type, or none.
std::optional<EventInfoBytes> GetEventDataInfo(const EventState& event,
                                               const std::vector<std::uint8_t>& data,
                                               std::int32_t command);

}  // namespace KdGenericDeviceAccess::detail

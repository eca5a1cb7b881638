// The producer calls of a registered event: registration and the event's own queries. Each
// runs in its own handler with its own context text and gives its neutral result on failure.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <GenTL/GenTL.h>
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

// Resolves EventGetData, EventGetDataInfo, EventGetInfo (kept in the state) and
// GCRegisterEvent, registers the event and reads its maximum sizes (none for new-buffer
// events). False when the producer did not register it; -1003 is the one silent refusal.
bool InitializeEvent(EventState& event);

// A size-typed EventGetInfo value, or 0.
std::uint64_t GetEventInfo(const EventState& event, std::int32_t command);

// The next new-buffer event's buffer handle, the producer waiting up to timeoutMs for one.
// When none came in time: nullptr, `arrived` false and no line; otherwise `arrived` is true
// (and the handle 0 when the event data cannot be read). Reports as CEvent::GetNewBufferData.
void* WaitNewBufferHandleChecked(const EventState& event, std::uint64_t timeoutMs,
                                 bool& arrived) noexcept;

// The per-frame forms of the two, inlined: while the event's stream is open (nothing to check
// but the producer's result) the call goes straight to the producer, with the reports out of
// line; otherwise the general forms above run.
inline bool EventStreamOpen(const EventState& event) noexcept {
  return !event.stream || !event.stream->closedWithDevice.load(std::memory_order_relaxed);
}

inline constexpr std::string_view kEventInfoContext = "CEvent GetInfo";
inline constexpr std::string_view kNewBufferDataContext = "CEvent GetNewBufferData";

// The number of events queued, or 0; the stream must be open.
inline std::uint64_t QueuedEventsOnOpenStream(const EventState& event) noexcept {
  try {
    std::size_t queued = 0;
    std::size_t size = sizeof queued;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    const GenTL::GC_ERROR result =
        event.getInfo(event.eventHandle, GenTL::EVENT_NUM_IN_QUEUE, &type, &queued, &size);
    if (result == GenTL::GC_ERR_SUCCESS) return queued;
    ReportGenTLError(result, "EventGetInfo", kEventInfoContext);
  } catch (...) {
    ReportCaughtFailure(kEventInfoContext);
  }
  return 0;
}

// WaitNewBufferHandleChecked without the check; the stream must be open.
inline void* WaitNewBufferHandleOnOpenStream(const EventState& event, std::uint64_t timeoutMs,
                                             bool& arrived) noexcept {
  arrived = true;
  try {
    GenTL::EVENT_NEW_BUFFER_DATA record{};
    std::size_t size = sizeof(record);
    const GenTL::GC_ERROR result = event.getData(event.eventHandle, &record, &size, timeoutMs);
    if (result == GenTL::GC_ERR_SUCCESS) return record.BufferHandle;
    // A wait that ends empty is an answer, not a failure; without a wait it is one.
    if (result == GenTL::GC_ERR_TIMEOUT && timeoutMs != 0) {
      arrived = false;
      return nullptr;
    }
    ReportGenTLError(result, "EventGetData", kNewBufferDataContext);
  } catch (...) {
    ReportCaughtFailure(kNewBufferDataContext);
  }
  return nullptr;
}

inline void* WaitNewBufferHandle(const EventState& event, std::uint64_t timeoutMs,
                                 bool& arrived) noexcept {
  return EventStreamOpen(event) ? WaitNewBufferHandleOnOpenStream(event, timeoutMs, arrived)
                                : WaitNewBufferHandleChecked(event, timeoutMs, arrived);
}

// Takes the next queued new-buffer event without waiting: its buffer handle, or 0 when the
// event data cannot be read.
inline void* TakeNewBufferHandle(const EventState& event) noexcept {
  bool arrived = true;
  return WaitNewBufferHandle(event, 0, arrived);
}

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

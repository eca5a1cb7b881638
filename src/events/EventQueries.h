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

// A size-typed EventGetInfo value, or 0. Inline: the queue length is asked once per frame.
inline std::uint64_t GetEventInfo(const EventState& event, std::int32_t command) {
  static constexpr std::string_view kContext = "CEvent GetInfo";
  return RunOperation(kContext, [&] {
    const EntryPoint<GenTL::PEventGetInfo> getInfo{event.getInfo, "EventGetInfo"};
    return QueryInfoSize(getInfo, kContext, command, event.Handle());
  });
}

// The next new-buffer event's buffer handle, the producer waiting up to timeoutMs for one.
// When none came in time: nullptr, `arrived` false and no line; otherwise `arrived` is true
// (and the handle 0 when the event data cannot be read). Reports as CEvent::GetNewBufferData.
// Inline: it runs once per frame.
inline void* WaitNewBufferHandle(const EventState& event, std::uint64_t timeoutMs,
                                 bool& arrived) noexcept {
  static constexpr std::string_view kContext = "CEvent GetNewBufferData";
  arrived = true;
  return RunOperation(kContext, [&]() -> void* {
    const EntryPoint<GenTL::PEventGetData> getData{event.getData, "EventGetData"};
    GenTL::EVENT_NEW_BUFFER_DATA record{};
    std::size_t size = sizeof(record);
    const GenTL::GC_ERROR result =
        getData.function(event.Handle(), &record, &size, std::uint64_t{timeoutMs});
    // A wait that ends empty is an answer, not a failure; without a wait it is one.
    if (result == GenTL::GC_ERR_TIMEOUT && timeoutMs != 0) {
      arrived = false;
      return nullptr;
    }
    if (result != GenTL::GC_ERR_SUCCESS) FailGenTLError(result, getData.name, kContext);
    return record.BufferHandle;
  });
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

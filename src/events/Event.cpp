#include "KdGenericDeviceAccess/Event.h"

#include <stdexcept>

#include "KdGenericDeviceAccess/EventData.h"
#include "events/EventQueries.h"
#include "events/EventValue.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

using detail::RunOperation;

namespace {

// A CEvent is only ever made by the library, with a state; a host-made one has none.
const detail::EventState& Registered(const std::shared_ptr<detail::EventState>& state) {
  if (!state) throw std::invalid_argument("event was not registered by CEventManager");
  return *state;
}

}  // namespace

CEvent::CEvent(std::shared_ptr<detail::EventState> state) : state_(std::move(state)) {}

// Destruction neither unregisters the event nor calls the producer.
CEvent::~CEvent() = default;

std::int32_t CEvent::EventType() const noexcept {
  return state_ ? state_->eventType : 0;
}

bool CEvent::IsNewEventAvailable() {
  return RunOperation("CEvent IsNewEventAvailable", [&] {
    return detail::GetEventInfo(Registered(state_), GenTL::EVENT_NUM_IN_QUEUE) != 0;
  });
}

void* CEvent::GetNewBufferData() {
  static constexpr std::string_view kContext = "CEvent GetNewBufferData";
  return RunOperation(kContext, [&]() -> void* {
    const detail::EventState& event = Registered(state_);
    const detail::EntryPoint<GenTL::PEventGetData> getData{event.getData, "EventGetData"};
    GenTL::EVENT_NEW_BUFFER_DATA record{};
    std::size_t size = sizeof(record);
    // Timeout 0: takes a queued event, never waits for one.
    getData.Call(kContext, event.Handle(), &record, &size, std::uint64_t{0});
    return record.BufferHandle;
  });
}

std::shared_ptr<CEventData> CEvent::GetEventData(std::uint64_t timeout) {
  // Only the queue query's own line, if any, when nothing is queued.
  if (!IsNewEventAvailable()) return nullptr;
  return RunOperation("CEvent GetEventData", [&]() -> std::shared_ptr<CEventData> {
    const detail::EventState& event = Registered(state_);
    const auto data = detail::GetEventRawData(event, timeout);
    if (!data) return nullptr;
    const auto decode = [&](std::int32_t command) {
      const auto item = detail::GetEventDataInfo(event, *data, command);
      return detail::ConvertInfoBytes(item ? &item->bytes : nullptr,
                                      item ? item->type : GenTL::INFO_DATATYPE_UNKNOWN);
    };
    EventValue id = decode(GenTL::EVENT_DATA_ID);
    EventValue value = decode(GenTL::EVENT_DATA_VALUE);
    return std::make_shared<CEventData>(std::move(id), std::move(value));
  });
}

}  // namespace KdGenericDeviceAccess

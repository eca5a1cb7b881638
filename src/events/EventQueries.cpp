#include "events/EventQueries.h"

#include <algorithm>
#include <string>

#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {

bool InitializeEvent(EventState& event) {
  const bool registered = RunOperation("CEvent InitializeEvent", [&] {
    event.getData = RequireEntryPoint<GenTL::PEventGetData>(event.library, "EventGetData").function;
    event.getDataInfo =
        RequireEntryPoint<GenTL::PEventGetDataInfo>(event.library, "EventGetDataInfo").function;
    event.getInfo = RequireEntryPoint<GenTL::PEventGetInfo>(event.library, "EventGetInfo").function;
    const auto registerEvent =
        RequireEntryPoint<GenTL::PGCRegisterEvent>(event.library, "GCRegisterEvent");

    GenTL::EVENT_HANDLE eventHandle = nullptr;
    const GenTL::GC_ERROR result =
        registerEvent.function(event.sourceHandle, event.eventType, &eventHandle);
    // A producer that does not offer this event type on this module says so silently.
    if (result == GenTL::GC_ERR_NOT_IMPLEMENTED) return false;
    if (result != GenTL::GC_ERR_SUCCESS) {
      ReportGenTLError(result, registerEvent.name,
                       "CEvent InitializeEvent for event type " + std::to_string(event.eventType));
      return false;
    }
    event.eventHandle = eventHandle;
    return true;
  });
  if (!registered) return false;

  // New-buffer events carry a fixed record; their sizes are not asked for.
  if (event.eventType != GenTL::EVENT_NEW_BUFFER) {
    event.maxInfoDataSize =
        static_cast<std::uint32_t>(GetEventInfo(event, GenTL::EVENT_INFO_DATA_SIZE_MAX));
    event.maxEventSize = static_cast<std::uint32_t>(GetEventInfo(event, GenTL::EVENT_SIZE_MAX));
  }
  return true;
}

std::uint64_t GetEventInfo(const EventState& event, std::int32_t command) {
  return RunOperation(kEventInfoContext, [&] {
    const EntryPoint<GenTL::PEventGetInfo> getInfo{event.getInfo, "EventGetInfo"};
    return QueryInfoSize(getInfo, kEventInfoContext, command, event.Handle());
  });
}

void* WaitNewBufferHandleChecked(const EventState& event, std::uint64_t timeoutMs,
                                 bool& arrived) noexcept {
  arrived = true;
  return RunOperation(kNewBufferDataContext, [&]() -> void* {
    const EntryPoint<GenTL::PEventGetData> getData{event.getData, "EventGetData"};
    GenTL::EVENT_NEW_BUFFER_DATA record{};
    std::size_t size = sizeof(record);
    const GenTL::GC_ERROR result =
        getData.function(event.Handle(), &record, &size, std::uint64_t{timeoutMs});
    if (result == GenTL::GC_ERR_TIMEOUT && timeoutMs != 0) {
      arrived = false;
      return nullptr;
    }
    if (result != GenTL::GC_ERR_SUCCESS)
      FailGenTLError(result, getData.name, kNewBufferDataContext);
    return record.BufferHandle;
  });
}

std::optional<std::vector<std::uint8_t>> GetEventRawData(const EventState& event,
                                                         std::uint64_t timeout) {
  static constexpr std::string_view kContext = "CEvent GetData";
  return RunOperation(kContext, [&] {
    const EntryPoint<GenTL::PEventGetData> getData{event.getData, "EventGetData"};
    // The buffer keeps its full length: the size written back is not used.
    std::vector<std::uint8_t> data(event.maxEventSize, 0);
    std::size_t size = data.size();
    getData.Call(kContext, event.Handle(), data.empty() ? nullptr : data.data(), &size, timeout);
    return std::optional<std::vector<std::uint8_t>>(std::move(data));
  });
}

std::optional<EventInfoBytes> GetEventDataInfo(const EventState& event,
                                               const std::vector<std::uint8_t>& data,
                                               std::int32_t command) {
  static constexpr std::string_view kContext = "CEvent GetDataInfo";
  return RunOperation(kContext, [&]() -> std::optional<EventInfoBytes> {
    const EntryPoint<GenTL::PEventGetDataInfo> getDataInfo{event.getDataInfo, "EventGetDataInfo"};
    const void* dataBytes = data.empty() ? nullptr : data.data();
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    std::size_t size = 0;
    getDataInfo.Call(kContext, event.Handle(), dataBytes, data.size(), command, &type, nullptr,
                     &size);
    if (size == 0) return std::nullopt;

    std::vector<std::uint8_t> item(size, 0);
    getDataInfo.Call(kContext, event.Handle(), dataBytes, data.size(), command, &type, item.data(),
                     &size);
    // Never more than the buffer holds, whatever size the producer wrote back.
    item.resize(std::min(size, item.size()));
    return EventInfoBytes{std::move(item), type};
  });
}

}  // namespace KdGenericDeviceAccess::detail

#include "events/RemoteEvent.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include <GenApi/EventAdapter.h>

namespace KdGenericDeviceAccess::detail {
namespace {

template <typename T>
std::optional<std::uint64_t> ReadInteger(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < sizeof(T)) return std::nullopt;
  T value{};
  std::memcpy(&value, bytes.data(), sizeof(T));  // machine byte order, as every info value
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<std::uint64_t> DecodeEventID(const EventInfoBytes& item) {
  switch (item.type) {
    case GenTL::INFO_DATATYPE_STRING: {
      const auto end = std::find(item.bytes.begin(), item.bytes.end(), std::uint8_t{0});
      std::uint64_t id = 0;
      if (!GenApi::ParseEventID(GenICam::gcstring(std::string(item.bytes.begin(), end)), id))
        return std::nullopt;
      return id;
    }
    case GenTL::INFO_DATATYPE_INT16:
    case GenTL::INFO_DATATYPE_UINT16:
      return ReadInteger<std::uint16_t>(item.bytes);
    case GenTL::INFO_DATATYPE_INT32:
    case GenTL::INFO_DATATYPE_UINT32:
      return ReadInteger<std::uint32_t>(item.bytes);
    case GenTL::INFO_DATATYPE_INT64:
    case GenTL::INFO_DATATYPE_UINT64:
      return ReadInteger<std::uint64_t>(item.bytes);
    default:
      return std::nullopt;
  }
}

std::optional<RemoteEvent> TakeRemoteEvent(const EventState& event) {
  if (GetEventInfo(event, GenTL::EVENT_NUM_IN_QUEUE) == 0) return std::nullopt;
  const auto data = GetEventRawData(event, 0);
  if (!data) return std::nullopt;
  // A failed query has written its line; the event is then dropped, the map keeps the last.
  const auto id = GetEventDataInfo(event, *data, GenTL::EVENT_DATA_ID);
  if (!id) return std::nullopt;
  const std::optional<std::uint64_t> number = DecodeEventID(*id);
  if (!number) throw std::runtime_error("the remote device event carries no usable event ID");
  auto value = GetEventDataInfo(event, *data, GenTL::EVENT_DATA_VALUE);
  if (!value) return std::nullopt;
  return RemoteEvent{*number, std::move(value->bytes)};
}

}  // namespace KdGenericDeviceAccess::detail

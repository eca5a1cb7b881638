// EVENT_CMD (several events, no data) and EVENTDATA_CMD (one event and its data) from the
// device's message channel. With kFlagExtendedId each event carries its size, a 64-bit block ID
// and the data of the event follows its header inside EVENT_CMD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kdgige::protocol {

constexpr std::size_t kEventSize = 16;          // classic event: no data
constexpr std::size_t kExtendedEventSize = 24;  // extended event header, data after it

struct DeviceEvent {
  std::uint16_t eventId = 0;
  std::uint16_t streamChannel = 0xFFFF;  // none
  std::uint64_t blockId = 0;
  std::uint64_t timestamp = 0;
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> EncodeEvents(const std::vector<DeviceEvent>& events, bool extendedId);
std::optional<std::vector<DeviceEvent>> DecodeEvents(const std::uint8_t* p, std::size_t n,
                                                     bool extendedId);

std::vector<std::uint8_t> EncodeEventData(const DeviceEvent& event, bool extendedId);
std::optional<DeviceEvent> DecodeEventData(const std::uint8_t* p, std::size_t n, bool extendedId);

}  // namespace kdgige::protocol

// A remote device event taken off its registration: the event ID its producer gave and the
// event's bytes (for GigE Vision style devices the whole event record: ID, stream channel,
// block ID, time stamp, then data), as the remote map's event ports serve them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "events/EventQueries.h"

namespace KdGenericDeviceAccess::detail {

struct RemoteEvent {
  std::uint64_t id = 0;
  std::vector<std::uint8_t> data;
};

// The event ID from EVENT_DATA_ID bytes: hexadecimal text (as GenTL producers give it, with
// or without 0x, up to its NUL) or an integer of any INFO_DATATYPE width; none for anything
// else.
std::optional<std::uint64_t> DecodeEventID(const EventInfoBytes& item);

// Takes the next queued event without waiting (timeout 0) and reads its ID and value. None
// when nothing is queued, when the producer gives no ID or value (no line) or when a query
// failed (reported under the event's own context texts). Raises std::runtime_error for an ID
// that is no event ID.
std::optional<RemoteEvent> TakeRemoteEvent(const EventState& event);

}  // namespace KdGenericDeviceAccess::detail

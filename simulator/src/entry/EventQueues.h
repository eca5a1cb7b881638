// Event queues of modules, shared by the event entry points, the engine and the control calls.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Events.h"
#include "core/Modules.h"

namespace kdsim {

// The module's registration of an event type, or null.
EventRegistration* FindRegistration(const Module& module, std::int32_t type);

// Events waiting in a registration.
std::size_t PendingEvents(const EventRegistration& reg);

// Engine side: a buffer reached the stream's output queue.
void NewBufferDelivered(Stream& stream);

// The KdSimEventData block of an event other than a new-buffer one: header, ID, value.
std::vector<std::uint8_t> EncodeEventData(std::int32_t idType, const void* id, std::size_t idSize,
                                          std::int32_t valueType, const void* value,
                                          std::size_t valueSize);

// Queues event data on the module's registration of `type`; false when none is registered.
bool QueueEvent(Module& module, std::int32_t type, std::vector<std::uint8_t> data);

}  // namespace kdsim

/*
 * Keeps the events that wait on a module's registrations and wakes the threads waiting for them.
 * New-buffer events of a stream have no stored data: the output queue itself is their queue, and
 * NewBufferDelivered only counts and wakes. Other events carry a byte block, built by
 * EncodeEventData and stored by QueueEvent until it is taken.
 */
#include "entry/EventQueues.h"

#include <cstring>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "core/State.h"

namespace kdsim {

EventRegistration* FindRegistration(const Module& module, std::int32_t type) {
  for (const auto& reg : module.events)
    if (reg->type == type) return reg.get();
  return nullptr;
}

// The ended test must come first, because unregistering sets the source to null.
std::size_t PendingEvents(const EventRegistration& reg) {
  if (reg.ended) return 0;
  if (reg.type == GenTL::EVENT_NEW_BUFFER && reg.source->kind == Kind::Stream)
    return static_cast<const Stream*>(reg.source)->output.size();
  return reg.queue.size();
}

// Buffers delivered before registration are pending but not counted as fired.
void NewBufferDelivered(Stream& stream) {
  if (EventRegistration* reg = FindRegistration(stream, GenTL::EVENT_NEW_BUFFER)) ++reg->fired;
  EventWake().notify_all();
}

std::vector<std::uint8_t> EncodeEventData(std::int32_t idType, const void* id, std::size_t idSize,
                                          std::int32_t valueType, const void* value,
                                          std::size_t valueSize) {
  const KdSimEventData header{KDSIM_EVENT_MAGIC, idType, static_cast<std::uint32_t>(idSize),
                              valueType, static_cast<std::uint32_t>(valueSize)};
  // Header, ID and value lie back to back without padding: a 4-byte ID puts the value at sizeof
  // header + 4.
  std::vector<std::uint8_t> data(sizeof header + idSize + valueSize);
  std::memcpy(data.data(), &header, sizeof header);
  if (idSize > 0) std::memcpy(data.data() + sizeof header, id, idSize);
  if (valueSize > 0) std::memcpy(data.data() + sizeof header + idSize, value, valueSize);
  return data;
}

bool QueueEvent(Module& module, std::int32_t type, std::vector<std::uint8_t> data) {
  EventRegistration* reg = FindRegistration(module, type);
  if (reg == nullptr) return false;
  reg->queue.push_back(std::move(data));
  ++reg->fired;
  EventWake().notify_all();
  return true;
}

}  // namespace kdsim

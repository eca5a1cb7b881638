#include "entry/EventQueues.h"

#include <GenTL/GenTL.h>
#include "core/State.h"

namespace kdsim {

EventRegistration* FindRegistration(const Module& module, std::int32_t type) {
  for (const auto& reg : module.events)
    if (reg->type == type) return reg.get();
  return nullptr;
}

std::size_t PendingEvents(const EventRegistration& reg) {
  if (reg.ended) return 0;
  if (reg.type == GenTL::EVENT_NEW_BUFFER && reg.source->kind == Kind::Stream)
    return static_cast<const Stream*>(reg.source)->output.size();
  return reg.queue.size();
}

void NewBufferDelivered(Stream& stream) {
  if (EventRegistration* reg = FindRegistration(stream, GenTL::EVENT_NEW_BUFFER)) ++reg->fired;
  EventWake().notify_all();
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

// The per-image lookup of the acquisition loop: the host's buffer that the next new-buffer
// event delivered. Nothing here allocates unless the notice is written.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Event.h"
#include "events/EventQueries.h"
#include "events/FilledBufferLookup.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

namespace {

constexpr std::string_view kFilledBufferContext = "CDataStream GetFilledBuffer";

// The registered state of the host's event, or nullptr (no event, or not registered).
const detail::EventState* RegisteredEvent(const std::shared_ptr<CEvent>& cEvent) noexcept {
  return cEvent ? detail::InternalAccess::State(*cEvent).get() : nullptr;
}

// Without a registered event: the caught-failure line for a missing one; an unregistered
// event's own line from its queue query (it never has an event), or, when the form waits,
// the caught-failure line.
[[gnu::cold, gnu::noinline]] std::shared_ptr<CBuffer> WithoutRegisteredEvent(
    const std::shared_ptr<CEvent>& cEvent, bool waits) noexcept {
  return detail::RunOperation(kFilledBufferContext, [&]() -> std::shared_ptr<CBuffer> {
    if (!cEvent) throw std::invalid_argument("no event given");
    if (waits) throw std::invalid_argument("the event is not registered");
    cEvent->IsNewEventAvailable();
    return nullptr;
  });
}

// A share of the host's buffer in `entry`, or no object.
[[gnu::always_inline]] inline std::shared_ptr<CBuffer> ShareOf(
    const std::shared_ptr<CBuffer>* entry) noexcept {
  return entry ? *entry : nullptr;
}

}  // namespace

namespace detail {

void NoBufferFound(void* handle) noexcept {
  RunOperation(kFilledBufferContext, [&] {
    const auto handleText =
        std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
    LogMessage("strNoBufferHandleFound", {handleText, kFilledBufferContext});
  });
}

const std::shared_ptr<CBuffer>* TakeFilledBufferChecked(const BufferList& buffers,
                                                        const EventState& event,
                                                        DataStreamState& stream) noexcept {
  if (GetEventInfo(event, GenTL::EVENT_NUM_IN_QUEUE) == 0) return nullptr;
  bool arrived = true;
  void* const handle = WaitNewBufferHandleChecked(event, 0, arrived);
  return MapBufferHandle(buffers, handle, stream.nextFilledBuffer);
}

}  // namespace detail

// Both forms run once per frame: the event's queries go straight to the producer (each with
// its own reports), the search and the notice cannot fail, so there is nothing else to catch.
std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(const BufferList& buffers,
                                                      const std::shared_ptr<CEvent>& cEvent) {
  const detail::EventState* const event = RegisteredEvent(cEvent);
  if (!event) return WithoutRegisteredEvent(cEvent, false);
  return ShareOf(detail::FilledBufferEntry(buffers, *event, *state_, 0));
}

std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(const BufferList& buffers,
                                                      const std::shared_ptr<CEvent>& cEvent,
                                                      std::uint64_t timeoutMs) {
  // Nothing to wait for: the queue is asked first, as without a timeout.
  if (timeoutMs == 0) return GetFilledBuffer(buffers, cEvent);
  const detail::EventState* const event = RegisteredEvent(cEvent);
  if (!event) return WithoutRegisteredEvent(cEvent, true);
  return ShareOf(detail::FilledBufferEntry(buffers, *event, *state_, timeoutMs));
}

}  // namespace KdGenericDeviceAccess

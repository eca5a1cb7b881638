// The per-image lookup of the acquisition loop: the host's buffer that the next new-buffer
// event delivered. Nothing here allocates unless the notice is written.
#include <cstddef>
#include <stdexcept>
#include <string>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Event.h"
#include "events/EventQueries.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/BufferHandles.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

namespace {

constexpr std::string_view kFilledBufferContext = "CDataStream GetFilledBuffer";

// The index of the first entry in list order carrying `handle`, or the list's size. While no
// handle is shared by two live buffers there is at most one such entry, so the search may
// start at `hint` and wrap around: buffers mostly come back in the order they were queued,
// which makes it one comparison per frame whatever the list's length.
[[gnu::always_inline]] inline std::size_t FindBuffer(const BufferList& buffers, void* handle,
                                                     std::size_t hint) noexcept {
  const std::size_t count = buffers.size();
  const auto carries = [&](std::size_t index) {
    const CBuffer* const buffer = buffers[index].get();
    return buffer && detail::InternalAccess::Handle(*buffer) == handle;
  };
  if (hint >= count || detail::AnyBufferHandleShared()) hint = 0;
  for (std::size_t index = hint; index < count; ++index) {
    if (carries(index)) return index;
  }
  for (std::size_t index = 0; index < hint; ++index) {
    if (carries(index)) return index;
  }
  return count;
}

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

// The notice for a handle no buffer of the host's list carries; it names the handle by its
// low 32 bits.
[[gnu::cold, gnu::noinline]] void NoBufferFound(void* handle) noexcept {
  detail::RunOperation(kFilledBufferContext, [&] {
    const auto handleText =
        std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
    detail::LogMessage("strNoBufferHandleFound", {handleText, kFilledBufferContext});
  });
}

// The host's buffer carrying `handle`, or the notice and no object.
[[gnu::always_inline]] inline std::shared_ptr<CBuffer> MapBufferHandle(
    const BufferList& buffers, void* handle, std::atomic<std::size_t>& hint) noexcept {
  const std::size_t index = FindBuffer(buffers, handle, hint.load(std::memory_order_relaxed));
  if (index < buffers.size()) {
    hint.store(index + 1, std::memory_order_relaxed);
    return buffers[index];
  }
  NoBufferFound(handle);
  return nullptr;
}

// The non-waiting form once the event's stream was closed with its device: the event's
// queries report that.
[[gnu::cold, gnu::noinline]] std::shared_ptr<CBuffer> TakeChecked(
    const BufferList& buffers, const detail::EventState& event,
    detail::DataStreamState& stream) noexcept {
  if (detail::GetEventInfo(event, GenTL::EVENT_NUM_IN_QUEUE) == 0) return nullptr;
  bool arrived = true;
  void* const handle = detail::WaitNewBufferHandleChecked(event, 0, arrived);
  return MapBufferHandle(buffers, handle, stream.nextFilledBuffer);
}

}  // namespace

// Both forms run once per frame: the event's queries go straight to the producer (each with
// its own reports), the search and the notice cannot fail, so there is nothing else to catch.
std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(const BufferList& buffers,
                                                      const std::shared_ptr<CEvent>& cEvent) {
  const detail::EventState* const event = RegisteredEvent(cEvent);
  if (!event) return WithoutRegisteredEvent(cEvent, false);
  if (!detail::EventStreamOpen(*event)) return TakeChecked(buffers, *event, *state_);
  if (detail::QueuedEventsOnOpenStream(*event) == 0) return nullptr;
  bool arrived = true;
  void* const handle = detail::WaitNewBufferHandleOnOpenStream(*event, 0, arrived);
  return MapBufferHandle(buffers, handle, state_->nextFilledBuffer);
}

std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(const BufferList& buffers,
                                                      const std::shared_ptr<CEvent>& cEvent,
                                                      std::uint64_t timeoutMs) {
  // Nothing to wait for: the queue is asked first, as without a timeout.
  if (timeoutMs == 0) return GetFilledBuffer(buffers, cEvent);
  const detail::EventState* const event = RegisteredEvent(cEvent);
  if (!event) return WithoutRegisteredEvent(cEvent, true);
  bool arrived = false;
  void* const handle = detail::WaitNewBufferHandle(*event, timeoutMs, arrived);
  if (!arrived) return nullptr;
  return MapBufferHandle(buffers, handle, state_->nextFilledBuffer);
}

}  // namespace KdGenericDeviceAccess

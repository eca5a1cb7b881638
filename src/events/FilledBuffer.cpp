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
std::size_t FindBuffer(const BufferList& buffers, void* handle, std::size_t hint) noexcept {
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

// The event's queries made directly rather than through CEvent's own operations: the same
// calls and lines, without a second handler per call. An unregistered event goes the long way
// for its caught-failure line.
bool EventAvailable(CEvent& event) {
  const auto& state = detail::InternalAccess::State(event);
  if (!state) return event.IsNewEventAvailable();
  return detail::GetEventInfo(*state, GenTL::EVENT_NUM_IN_QUEUE) != 0;
}

// The notice for a handle no buffer of the host's list carries; it names the handle by its
// low 32 bits.
[[gnu::cold, gnu::noinline]] void NoBufferFound(void* handle) noexcept {
  const auto handleText =
      std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
  detail::LogMessage("strNoBufferHandleFound", {handleText, kFilledBufferContext});
}

// The host's buffer carrying `handle`, or the notice and no object.
[[gnu::always_inline]] inline std::shared_ptr<CBuffer> MapBufferHandle(
    const BufferList& buffers, void* handle, std::atomic<std::size_t>& hint) {
  const std::size_t index = FindBuffer(buffers, handle, hint.load(std::memory_order_relaxed));
  if (index < buffers.size()) {
    hint.store(index + 1, std::memory_order_relaxed);
    return buffers[index];
  }
  NoBufferFound(handle);
  return nullptr;
}

}  // namespace

// Both forms run once per frame: flattened, each is one function around its producer calls.
[[gnu::flatten]] std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(
    const BufferList& buffers, const std::shared_ptr<CEvent>& cEvent) {
  return detail::RunOperation(kFilledBufferContext, [&]() -> std::shared_ptr<CBuffer> {
    if (!cEvent) throw std::invalid_argument("no event given");
    if (!EventAvailable(*cEvent)) return nullptr;
    // Registered: an unregistered event has no event available.
    void* const handle = detail::TakeNewBufferHandle(*detail::InternalAccess::State(*cEvent));
    return MapBufferHandle(buffers, handle, state_->nextFilledBuffer);
  });
}

[[gnu::flatten]] std::shared_ptr<CBuffer> CDataStream::GetFilledBuffer(
    const BufferList& buffers, const std::shared_ptr<CEvent>& cEvent, std::uint64_t timeoutMs) {
  // Nothing to wait for: the queue is asked first, as without a timeout.
  if (timeoutMs == 0) return GetFilledBuffer(buffers, cEvent);
  return detail::RunOperation(kFilledBufferContext, [&]() -> std::shared_ptr<CBuffer> {
    if (!cEvent) throw std::invalid_argument("no event given");
    const std::shared_ptr<detail::EventState>& state = detail::InternalAccess::State(*cEvent);
    if (!state) throw std::invalid_argument("the event is not registered");
    bool arrived = false;
    void* const handle = detail::WaitNewBufferHandle(*state, timeoutMs, arrived);
    if (!arrived) return nullptr;
    return MapBufferHandle(buffers, handle, state_->nextFilledBuffer);
  });
}

}  // namespace KdGenericDeviceAccess

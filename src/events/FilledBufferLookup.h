// The per-frame core of the filled-buffer lookup, inlined into both callers that run it once
// per frame: CDataStream::GetFilledBuffer and the acquisition's GetFrame. It gives the host's
// list entry, so that a caller that keeps the list's owner alive takes no share of the buffer.
// Nothing here allocates unless the notice is written.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "KdGenericDeviceAccess/Buffer.h"
#include "events/EventQueries.h"
#include "frame/InternalAccess.h"
#include "modules/BufferHandles.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

// The notice for a handle no buffer of the host's list carries; it names the handle by its
// low 32 bits.
[[gnu::cold, gnu::noinline]] void NoBufferFound(void* handle) noexcept;

// The index of the first entry in list order carrying `handle`, or the list's size. While no
// handle is shared by two live buffers there is at most one such entry, so the search may
// start at `hint` and wrap around: buffers mostly come back in the order they were queued,
// which makes it one comparison per frame whatever the list's length.
[[gnu::always_inline]] inline std::size_t FindBuffer(const BufferList& buffers, void* handle,
                                                     std::size_t hint) noexcept {
  const std::size_t count = buffers.size();
  const auto carries = [&](std::size_t index) {
    const CBuffer* const buffer = buffers[index].get();
    return buffer && InternalAccess::Handle(*buffer) == handle;
  };
  if (hint >= count || AnyBufferHandleShared()) hint = 0;
  for (std::size_t index = hint; index < count; ++index) {
    if (carries(index)) return index;
  }
  for (std::size_t index = 0; index < hint; ++index) {
    if (carries(index)) return index;
  }
  return count;
}

// The host's list entry carrying `handle`, or the notice and nullptr.
[[gnu::always_inline]] inline const std::shared_ptr<CBuffer>* MapBufferHandle(
    const BufferList& buffers, void* handle, std::atomic<std::size_t>& hint) noexcept {
  const std::size_t index = FindBuffer(buffers, handle, hint.load(std::memory_order_relaxed));
  if (index < buffers.size()) {
    hint.store(index + 1, std::memory_order_relaxed);
    return &buffers[index];
  }
  NoBufferFound(handle);
  return nullptr;
}

// The non-waiting lookup once the event's stream was closed with its device: the event's
// queries report that.
[[gnu::cold, gnu::noinline]] const std::shared_ptr<CBuffer>* TakeFilledBufferChecked(
    const BufferList& buffers, const EventState& event, DataStreamState& stream) noexcept;

// The host's list entry for the buffer that the next new-buffer event of the registered
// `event` delivered, or nullptr when none did. With timeoutMs 0 the event's queue is asked
// first and nothing waits; otherwise the producer waits up to timeoutMs inside EventGetData.
// Reports as CDataStream::GetFilledBuffer.
[[gnu::always_inline]] inline const std::shared_ptr<CBuffer>* FilledBufferEntry(
    const BufferList& buffers, const EventState& event, DataStreamState& stream,
    std::uint64_t timeoutMs) noexcept {
  void* handle = nullptr;
  if (timeoutMs == 0) {
    if (!EventStreamOpen(event)) return TakeFilledBufferChecked(buffers, event, stream);
    if (QueuedEventsOnOpenStream(event) == 0) return nullptr;
    bool arrived = true;
    handle = WaitNewBufferHandleOnOpenStream(event, 0, arrived);
  } else {
    bool arrived = false;
    handle = WaitNewBufferHandle(event, timeoutMs, arrived);
    if (!arrived) return nullptr;
  }
  return MapBufferHandle(buffers, handle, stream.nextFilledBuffer);
}

}  // namespace KdGenericDeviceAccess::detail

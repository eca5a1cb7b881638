// GCRegisterEvent, GCUnregisterEvent and the event entry points. New-buffer events deliver the
// stream's filled buffers; a waiting EventGetData wakes when one arrives or its timeout ends.
#include <chrono>
#include <cstring>

#include <GenTL/GenTL.h>
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"

using namespace GenTL;
using namespace kdgige;

namespace {

constexpr std::size_t kLargestEventData = 1024;

// Waits on `cv` for `ready` within the host's timeout (GENTL_INFINITE: no limit).
template <typename Lock, typename Ready>
bool WaitFor(std::condition_variable& cv, Lock& lock, std::uint64_t timeoutMs, Ready ready) {
  if (timeoutMs == GENTL_INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

GC_ERROR TakeNewBuffer(Event& e, void* pBuffer, std::size_t* piSize, std::uint64_t timeout) {
  const auto stream = e.stream.lock();  // kept for the wait: a close wakes it, never frees it
  if (!stream) return GC_ERR_INVALID_HANDLE;
  Stream& s = *stream;
  std::unique_lock lock(s.mutex);
  if (!WaitFor(s.filled, lock, timeout, [&] { return !s.output.empty() || e.killed; })) {
    return GC_ERR_TIMEOUT;
  }
  if (e.killed) {
    e.killed = false;
    return GC_ERR_ABORT;
  }
  if (*piSize < sizeof(EVENT_NEW_BUFFER_DATA)) {
    *piSize = sizeof(EVENT_NEW_BUFFER_DATA);
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  Buffer* b = s.output.front();
  s.output.pop_front();
  b->state = Buffer::State::kAnnounced;  // the host's until it queues it again
  const EVENT_NEW_BUFFER_DATA data{b->Handle(), b->userPointer};
  std::memcpy(pBuffer, &data, sizeof data);
  *piSize = sizeof data;
  return GC_ERR_SUCCESS;
}

GC_ERROR TakeEventData(Event& e, void* pBuffer, std::size_t* piSize, std::uint64_t timeout) {
  std::unique_lock lock(e.mutex);
  if (!WaitFor(e.arrived, lock, timeout, [&] { return !e.queue.empty() || e.killed; })) {
    return GC_ERR_TIMEOUT;
  }
  if (e.killed) {
    e.killed = false;
    return GC_ERR_ABORT;
  }
  const auto& data = e.queue.front();
  if (*piSize < data.size()) {
    *piSize = data.size();
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  std::memcpy(pBuffer, data.data(), data.size());
  *piSize = data.size();
  e.queue.pop_front();
  return GC_ERR_SUCCESS;
}

std::size_t Queued(Event& e) {
  if (const auto s = e.stream.lock()) {
    std::lock_guard lock(s->mutex);
    return s->output.size();
  }
  std::lock_guard lock(e.mutex);
  return e.queue.size();
}

std::uint64_t Fired(Event& e) {
  if (const auto s = e.stream.lock()) {
    std::lock_guard lock(s->mutex);
    return e.fired;
  }
  std::lock_guard lock(e.mutex);
  return e.fired;
}

}  // namespace

KDGEV_EXPORT GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID,
                                      EVENT_HANDLE* phEvent) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto source = FindModule(hEventSrc);
    if (!source || source->kind == Kind::kEvent || source->kind == Kind::kBuffer) {
      return GC_ERR_INVALID_HANDLE;
    }
    if (phEvent == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (source->events.count(iEventID) != 0) return GC_ERR_RESOURCE_IN_USE;
    const bool newBuffer = iEventID == EVENT_NEW_BUFFER;
    if (newBuffer != (source->kind == Kind::kStream)) return GC_ERR_NOT_IMPLEMENTED;
    if (iEventID != EVENT_NEW_BUFFER && iEventID != EVENT_ERROR &&
        iEventID != EVENT_REMOTE_DEVICE && iEventID != EVENT_MODULE) {
      return GC_ERR_NOT_IMPLEMENTED;
    }
    auto event = std::make_shared<Event>(iEventID);
    if (newBuffer) {
      auto stream = std::static_pointer_cast<Stream>(source);
      event->stream = stream;
      std::lock_guard streamLock(stream->mutex);
      stream->newBuffer = event.get();
    }
    source->events[iEventID] = event;
    Register(event);
    *phEvent = event->Handle();
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto source = FindModule(hEventSrc);
    if (!source) return GC_ERR_INVALID_HANDLE;
    const auto it = source->events.find(iEventID);
    if (it == source->events.end()) return GC_ERR_NOT_AVAILABLE;
    if (const auto stream = it->second->stream.lock()) {
      std::lock_guard streamLock(stream->mutex);
      stream->newBuffer = nullptr;
    }
    Unregister(*it->second);
    source->events.erase(it);
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR EventGetData(EVENT_HANDLE hEvent, void* pBuffer, std::size_t* piSize,
                                   std::uint64_t iTimeout) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    return e->type == EVENT_NEW_BUFFER ? TakeNewBuffer(*e, pBuffer, piSize, iTimeout)
                                       : TakeEventData(*e, pBuffer, piSize, iTimeout);
  });
}

KDGEV_EXPORT GC_ERROR EventGetDataInfo(EVENT_HANDLE hEvent, const void* /*pInBuffer*/,
                                       std::size_t /*iInSize*/, std::int32_t /*iInfoCmd*/,
                                       INFO_DATATYPE* /*piType*/, void* /*pOutBuffer*/,
                                       std::size_t* /*piOutSize*/) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    return GC_ERR_NOT_AVAILABLE;  // no event of this producer carries an ID or a value yet
  });
}

KDGEV_EXPORT GC_ERROR EventGetInfo(EVENT_HANDLE hEvent, std::int32_t iInfoCmd,
                                   INFO_DATATYPE* piType, void* pBuffer, std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    std::optional<Info> info;
    switch (iInfoCmd) {
      case EVENT_EVENT_TYPE:
        info = Info::I32(e->type);
        break;
      case EVENT_NUM_IN_QUEUE:
        info = Info::Size(Queued(*e));
        break;
      case EVENT_NUM_FIRED:
        info = Info::U64(Fired(*e));
        break;
      case EVENT_SIZE_MAX:
        info = Info::Size(e->type == EVENT_NEW_BUFFER ? sizeof(EVENT_NEW_BUFFER_DATA)
                                                      : kLargestEventData);
        break;
      case EVENT_INFO_DATA_SIZE_MAX:
        info = Info::Size(kLargestEventData);
        break;
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
    return Answer(info, piType, pBuffer, piSize);
  });
}

KDGEV_EXPORT GC_ERROR EventFlush(EVENT_HANDLE hEvent) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    if (const auto s = e->stream.lock()) {
      std::lock_guard lock(s->mutex);
      for (Buffer* b : s->output) b->state = Buffer::State::kAnnounced;
      s->output.clear();
    } else {
      std::lock_guard lock(e->mutex);
      e->queue.clear();
    }
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR EventKill(EVENT_HANDLE hEvent) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    if (const auto s = e->stream.lock()) {
      std::lock_guard lock(s->mutex);
      e->killed = true;
      s->filled.notify_all();
    } else {
      std::lock_guard lock(e->mutex);
      e->killed = true;
      e->arrived.notify_all();
    }
    return GC_ERR_SUCCESS;
  });
}

static_assert(std::is_same_v<decltype(&GCRegisterEvent), PGCRegisterEvent>);
static_assert(std::is_same_v<decltype(&GCUnregisterEvent), PGCUnregisterEvent>);
static_assert(std::is_same_v<decltype(&EventGetData), PEventGetData>);
static_assert(std::is_same_v<decltype(&EventGetDataInfo), PEventGetDataInfo>);
static_assert(std::is_same_v<decltype(&EventGetInfo), PEventGetInfo>);

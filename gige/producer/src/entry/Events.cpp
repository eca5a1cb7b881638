// GCRegisterEvent, GCUnregisterEvent and the event entry points. New-buffer events deliver the
// stream's filled buffers; a waiting EventGetData wakes when one arrives or its timeout ends.
// Error events come from devices and streams, remote-device events from the message channel.
#include <chrono>
#include <cstdio>
#include <cstring>

#include <GenTL/GenTL.h>
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "protocol/GvcpEvents.h"

using namespace GenTL;
using namespace kdgige;

namespace {

constexpr std::size_t kLargestEventData = Event::kLargestData;

// Waits on `cv` for `ready` within the host's timeout (GENTL_INFINITE: no limit).
template <typename Lock, typename Ready>
bool WaitFor(std::condition_variable& cv, Lock& lock, std::uint64_t timeoutMs, Ready ready) {
  if (timeoutMs == GENTL_INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  // The result is the predicate's last value, so data that comes right at the deadline still
  // counts. A timeout of 0 is a plain poll.
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Hands over the oldest filled buffer of the stream. For this event type the stream's mutex guards
// both the output queue and the event's `killed` flag, because the wait is on the stream's
// condition variable.
GC_ERROR TakeNewBuffer(Event& e, void* pBuffer, std::size_t* piSize, std::uint64_t timeout) {
  const auto stream = e.stream.lock();  // kept for the wait: a close wakes it, never frees it
  if (!stream) return GC_ERR_INVALID_HANDLE;
  Stream& s = *stream;
  std::unique_lock lock(s.mutex);
  if (!WaitFor(s.filled, lock, timeout, [&] { return !s.output.empty() || e.killed; })) {
    return GC_ERR_TIMEOUT;
  }
  // A kill wins over waiting buffers: they stay in the output queue for the next call. Clearing
  // the flag here makes one kill end one wait.
  if (e.killed) {
    e.killed = false;
    return GC_ERR_ABORT;
  }
  // Checked before the buffer leaves the queue, so a host that passed too little room loses
  // nothing and can call again with the size written here.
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

// The counterpart for events with their own queue: here the event's own mutex and condition
// variable guard the queue and the `killed` flag, and records differ in length.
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
  // With a 40-byte record and room for 16, the host gets 40 back and the record stays first in the
  // queue; a second call with 40 bytes takes it.
  if (*piSize < data.size()) {
    *piSize = data.size();
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  std::memcpy(pBuffer, data.data(), data.size());
  *piSize = data.size();
  // Must come after the copy and the size, since `data` refers to the element removed here.
  e.queue.pop_front();
  return GC_ERR_SUCCESS;
}

// Where a remote-device event registered on `source` comes from: its remote port.
RemotePort* RemoteOf(Module& source) {
  if (source.kind == Kind::kRemotePort) return &static_cast<RemotePort&>(source);
  if (source.kind == Kind::kDevice) return static_cast<Device&>(source).remote.get();
  return nullptr;
}

// The event types a kind of module takes.
bool Offers(Kind kind, std::int32_t type) {
  // New-buffer events exist on streams alone, and streams add only error events to that. The last
  // line therefore speaks for the kinds that are not streams; GCRegisterEvent has turned events
  // and buffers away before asking.
  if (type == EVENT_NEW_BUFFER) return kind == Kind::kStream;
  if (kind == Kind::kStream) return type == EVENT_ERROR;
  return type == EVENT_ERROR || type == EVENT_REMOTE_DEVICE || type == EVENT_MODULE;
}

// Where the errors of `source` are posted: devices and streams have them.
ErrorEvents* ErrorsOf(Module& source) {
  if (source.kind == Kind::kDevice) return &static_cast<Device&>(source).errors;
  if (source.kind == Kind::kStream) return &static_cast<Stream&>(source).errors;
  return nullptr;
}

// An error event's data: its code as EVENT_DATA_ID and EVENT_DATA_NUMID, its text as
// EVENT_DATA_VALUE.
std::optional<Info> ErrorDataInfo(const ErrorRecord& error, std::int32_t command) {
  switch (command) {
    case EVENT_DATA_ID:
      return Info::I32(error.code);
    case EVENT_DATA_VALUE:
      return Info::Text(error.text);
    case EVENT_DATA_NUMID:
      return Info::Number(INFO_DATATYPE_INT64, static_cast<std::int64_t>(error.code));
    default:
      return std::nullopt;
  }
}

// Whether `stream` can be locked decides which queue and which mutex apply. It is set for
// new-buffer events only; once the stream is gone, the event's own queue is counted instead.
std::size_t Queued(Event& e) {
  if (const auto s = e.stream.lock()) {
    std::lock_guard lock(s->mutex);
    return s->output.size();
  }
  std::lock_guard lock(e.mutex);
  return e.queue.size();
}

// The counter lies in the event in both cases, but it must be read under the mutex chosen the same
// way as in Queued.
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
    // One event per type and source: a second registration is refused until GCUnregisterEvent
    // removes the first. This is tested before Offers.
    if (source->events.count(iEventID) != 0) return GC_ERR_RESOURCE_IN_USE;
    if (!Offers(source->kind, iEventID)) return GC_ERR_NOT_IMPLEMENTED;
    const bool newBuffer = iEventID == EVENT_NEW_BUFFER;
    auto event = std::make_shared<Event>(iEventID);
    if (newBuffer) {
      // The cast is sound because Offers lets EVENT_NEW_BUFFER through for streams alone.
      auto stream = std::static_pointer_cast<Stream>(source);
      event->stream = stream;
      // Taken while Lock() is held. Code that already holds a stream's mutex must not go on to
      // take Lock(), or the two orders can deadlock.
      std::lock_guard streamLock(stream->mutex);
      // A bare pointer that does not keep the event alive, which is why GCUnregisterEvent clears
      // it under the same mutex before the event is dropped.
      stream->newBuffer = event.get();
    }
    if (RemotePort* remote = iEventID == EVENT_REMOTE_DEVICE ? RemoteOf(*source) : nullptr) {
      std::lock_guard remoteLock(remote->eventMutex);
      // Replaces what was there: registering on the device and then on its remote port leaves the
      // port's event in the slot, though both stay in their sources' maps.
      remote->remoteEvent = event;
    }
    if (ErrorEvents* errors = iEventID == EVENT_ERROR ? ErrorsOf(*source) : nullptr) {
      errors->Attach(event);
    }
    // The map entry holds the event for its source; Register comes before the handle is given out.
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
    // Succeeds for new-buffer events only, since no other type has a stream set.
    if (const auto stream = it->second->stream.lock()) {
      std::lock_guard streamLock(stream->mutex);
      stream->newBuffer = nullptr;
    }
    if (RemotePort* remote = iEventID == EVENT_REMOTE_DEVICE ? RemoteOf(*source) : nullptr) {
      std::lock_guard remoteLock(remote->eventMutex);
      // The slot may by now hold the event registered through the other module, the device or its
      // port. That one must stay, so only a matching event is cleared.
      if (remote->remoteEvent == it->second) remote->remoteEvent.reset();
    }
    if (ErrorEvents* errors = iEventID == EVENT_ERROR ? ErrorsOf(*source) : nullptr) {
      errors->Attach(nullptr);
    }
    // Every link to the event is cut before this, and the erase comes last because `it->second` is
    // still needed here.
    Unregister(*it->second);
    source->events.erase(it);
    return GC_ERR_SUCCESS;
  });
}

// Lock() is not taken, because the wait can last without limit and would hold up each call that
// needs it, such as registering events or closing a device.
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

// Works only on the bytes the host passes in, not on the event's queue, so it can be called at any
// time after EventGetData has copied them out.
KDGEV_EXPORT GC_ERROR EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer,
                                       std::size_t iInSize, std::int32_t iInfoCmd,
                                       INFO_DATATYPE* piType, void* pOutBuffer,
                                       std::size_t* piOutSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    if (e->type != EVENT_REMOTE_DEVICE && e->type != EVENT_ERROR) return GC_ERR_NOT_AVAILABLE;
    if (pInBuffer == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (e->type == EVENT_ERROR) {
      const auto error = DecodeErrorRecord(pInBuffer, iInSize);
      if (!error) return GC_ERR_INVALID_PARAMETER;
      const auto info = ErrorDataInfo(*error, iInfoCmd);
      if (!info) return GC_ERR_INVALID_PARAMETER;
      return Answer(info, piType, pOutBuffer, piOutSize);
    }
    // What EventGetData gave: the record's length, then the record (the event's header, then
    // its data); callers may pass more bytes than that.
    std::uint32_t length = 0;
    if (iInSize < sizeof length) return GC_ERR_INVALID_PARAMETER;
    std::memcpy(&length, pInBuffer, sizeof length);
    // Written as a subtraction, which cannot wrap because the size was checked just above. With 24
    // bytes passed, a length of 20 is accepted and 21 is refused.
    if (length > iInSize - sizeof length) return GC_ERR_INVALID_PARAMETER;
    const auto* record = static_cast<const std::uint8_t*>(pInBuffer) + sizeof length;
    const auto event = protocol::DecodeEventData(record, length, false);
    if (!event) return GC_ERR_INVALID_PARAMETER;
    switch (iInfoCmd) {
      case EVENT_DATA_ID: {
        char id[8];
        // At least four upper-case hex digits: event 0x1F reads "001F" and 0x9001 reads "9001",
        // while EVENT_DATA_NUMID gives the latter as 36865.
        std::snprintf(id, sizeof id, "%04X", event->eventId);
        return Answer(Info::Text(id), piType, pOutBuffer, piOutSize);
      }
      case EVENT_DATA_VALUE:
        // The value is the whole record, header included. Building the string from two pointers
        // keeps zero bytes inside it.
        return Answer(Info{INFO_DATATYPE_BUFFER, std::string(record, record + length)}, piType,
                      pOutBuffer, piOutSize);
      case EVENT_DATA_NUMID:
        return Answer(Info::U64(event->eventId), piType, pOutBuffer, piOutSize);
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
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
        // New-buffer events have one fixed size; for the others this is an upper bound, and a
        // single record may be shorter.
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

// Drops what is waiting but leaves the fired count and a pending kill untouched.
KDGEV_EXPORT GC_ERROR EventFlush(EVENT_HANDLE hEvent) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto e = Find<Event, Kind::kEvent>(hEvent);
    if (!e) return GC_ERR_INVALID_HANDLE;
    if (const auto s = e->stream.lock()) {
      std::lock_guard lock(s->mutex);
      // Flushed buffers are not queued for filling again: like delivered ones they become
      // announced, and the host has to queue them itself.
      for (Buffer* b : s->output) b->state = Buffer::State::kAnnounced;
      s->output.clear();
    } else {
      std::lock_guard lock(e->mutex);
      e->queue.clear();
    }
    return GC_ERR_SUCCESS;
  });
}

// The flag is set under the mutex the waiter tests it with; otherwise a waiter could miss the
// notification between its test and its sleep. With nobody waiting the flag stays set, and the
// next EventGetData returns GC_ERR_ABORT at once.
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

// GCRegisterEvent / GCUnregisterEvent on any module, and the event entry points.
#include <algorithm>
#include <chrono>
#include <cstring>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "entry/EventQueues.h"
#include "hostile/Lies.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// The largest block EventDataInfo accepts as meaningful: the header plus an ID and a value of the
// greatest length each. EventGetInfo reports it as the maximum event size.
constexpr std::size_t kEventDataMax = sizeof(KdSimEventData) + 2 * KDSIM_EVENT_INFO_MAX;
// Longer waits than this count as waiting for ever (keeps the deadline arithmetic in range).
constexpr std::uint64_t kLongestTimeoutMs = 1000ULL * 3600 * 24 * 365 * 10;

// Looks at the type only. Whether the data comes from a stream's output queue also depends on the
// source, which EventGetData checks separately.
bool IsNewBuffer(const EventRegistration& reg) {
  return reg.type == EVENT_NEW_BUFFER;
}

// Returns a shared pointer so that a caller keeps the registration alive while it waits, even if
// GCUnregisterEvent removes it from the map in the meantime.
std::shared_ptr<EventRegistration> FindEvent(State& s, void* handle) {
  const auto it = s.events.find(handle);
  return it == s.events.end() ? nullptr : it->second;
}

// Waits until the registration has an event, ends, or the timeout passes (mutex held).
void WaitForEvent(const EventRegistration& reg, std::uint64_t timeoutMs, Lock& lock) {
  // Checked again after each wake-up. The condition is shared by all registrations, so an event
  // meant for another one sends this waiter back to sleep.
  auto ready = [&] { return reg.ended || PendingEvents(reg) > 0; };
  // The limit is 315,360,000,000 ms, ten years of 365 days.
  if (timeoutMs == GENTL_INFINITE || timeoutMs > kLongestTimeoutMs) {
    EventWake().wait(lock, ready);
  } else {
    // A timeout of 0 checks the condition and returns without blocking for an event.
    EventWake().wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
}

// Needs a non-empty output queue and a non-null piSize, both ensured by EventGetData.
GC_ERROR TakeNewBuffer(Stream& st, void* pBuffer, std::size_t* piSize) {
  // Tested before the queue is touched, so the buffer stays at the front and a retry with the
  // reported size gets it.
  if (*piSize < sizeof(EVENT_NEW_BUFFER_DATA)) {
    *piSize = sizeof(EVENT_NEW_BUFFER_DATA);
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  Buffer* b = st.output.front();
  st.output.pop_front();
  // The buffer is now in no queue. It can be revoked, and it takes no further part in acquisition
  // until it is queued again.
  b->place = Place::Announced;
  // The handle passes through BufferHandleToReport, so the caller sees what that function returns,
  // while the user pointer is given as stored.
  const EVENT_NEW_BUFFER_DATA data{hostile::BufferHandleToReport(b->handle), b->userPointer};
  std::memcpy(pBuffer, &data, sizeof data);
  *piSize = sizeof data;
  return GC_ERR_SUCCESS;
}

// The block is held by reference, so each path must finish copying before it pops the event, which
// destroys the bytes.
GC_ERROR TakeQueued(EventRegistration& reg, void* pBuffer, std::size_t* piSize) {
  const std::vector<std::uint8_t>& data = reg.queue.front();
  // When this yields a value, it decides both the number of bytes copied and the size reported,
  // and the ordinary size check below is bypassed. The event is consumed.
  if (const auto overfill = hostile::EventDataOverfill(*piSize, data.size())) {
    std::memcpy(pBuffer, data.data(), overfill->copy);
    *piSize = overfill->reported;
    reg.queue.pop_front();
    return GC_ERR_SUCCESS;
  }
  // Normally the event stays queued here, so the caller can come back with a buffer of the
  // reported size.
  if (*piSize < data.size()) {
    *piSize = data.size();
    // Some producers drop the event they could not deliver.
    if (Sim().world.Quirk(KDSIM_QUIRK_EVENT_DATA_DROPS)) reg.queue.pop_front();
    return GC_ERR_BUFFER_TOO_SMALL;
  }
  std::memcpy(pBuffer, data.data(), data.size());
  *piSize = data.size();
  reg.queue.pop_front();
  return GC_ERR_SUCCESS;
}

// Reads the structure that TakeNewBuffer wrote. Longer input is accepted and the rest ignored;
// short input or another command gives none.
std::optional<InfoValue> NewBufferDataInfo(const void* in, std::size_t inSize, std::int32_t cmd) {
  EVENT_NEW_BUFFER_DATA data{};
  if (inSize < sizeof data) return std::nullopt;
  // Copied out instead of cast, because the caller's memory need not be aligned for the structure.
  std::memcpy(&data, in, sizeof data);
  if (cmd == EVENT_DATA_ID) return InfoValue::Pointer(data.BufferHandle);
  if (cmd == EVENT_DATA_VALUE) return InfoValue::Pointer(data.pUserPointer);
  return std::nullopt;
}

// Decodes the KdSimEventData block; none when it is not one or the command is unknown.
std::optional<InfoValue> EventDataInfo(const void* in, std::size_t inSize, std::int32_t cmd) {
  KdSimEventData h{};
  if (inSize < sizeof h) return std::nullopt;
  std::memcpy(&h, in, sizeof h);
  // Each length is bounded on its own, then the total is held against the input size. A 4-byte ID
  // and an 8-byte value need at least sizeof h + 12 bytes, so the pointers below stay inside the
  // block.
  if (h.magic != KDSIM_EVENT_MAGIC || h.idSize > KDSIM_EVENT_INFO_MAX ||
      h.valueSize > KDSIM_EVENT_INFO_MAX || sizeof h + h.idSize + h.valueSize > inSize)
    return std::nullopt;
  // Follows the layout of EncodeEventData: the ID starts right after the header and the value
  // idSize bytes later.
  const auto* bytes = static_cast<const std::uint8_t*>(in) + sizeof h;
  switch (cmd) {
    case EVENT_DATA_ID:
      return InfoValue::Bytes(h.idType, bytes, h.idSize);
    case EVENT_DATA_VALUE:
      return InfoValue::Bytes(h.valueType, bytes + h.idSize, h.valueSize);
    case EVENT_DATA_NUMID:
      return InfoValue::Size(1);
    default:
      return std::nullopt;
  }
}

}  // namespace

KDSIM_EXPORT GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID,
                                      EVENT_HANDLE* phEvent) {
  const CallArgs args{{std::uint64_t(iEventID)}};
  return RunInitialized(Ep::GCRegisterEvent, args, [&](State& s, Lock&) -> GC_ERROR {
    Module* m = FindAnyModule(s, hEventSrc);
    if (m == nullptr) return GC_ERR_INVALID_HANDLE;
    if (phEvent == nullptr) return GC_ERR_INVALID_PARAMETER;
    // Support depends on the pair of module kind and event type, so the same type may be accepted
    // on one kind and refused on another.
    if (s.supportedEvents.count({m->kind, iEventID}) == 0) {
      return s.world.Quirk(KDSIM_QUIRK_EVENT_INVALID_HANDLE) ? GC_ERR_INVALID_HANDLE
                                                             : GC_ERR_NOT_IMPLEMENTED;
    }
    // At most one registration of a type per module; FindRegistration relies on it by returning
    // the first match.
    if (FindRegistration(*m, iEventID) != nullptr) return GC_ERR_RESOURCE_IN_USE;
    auto reg = std::make_shared<EventRegistration>();
    reg->handle = NewHandle(s);
    reg->source = m;
    reg->type = iEventID;
    // The module's list finds the registration by type and the map finds it by handle. Both share
    // one object and must be changed together.
    m->events.push_back(reg);
    s.events[reg->handle] = reg;
    *phEvent = reg->handle;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID) {
  const CallArgs args{{std::uint64_t(iEventID)}};
  return RunInitialized(Ep::GCUnregisterEvent, args, [&](State& s, Lock&) -> GC_ERROR {
    Module* m = FindAnyModule(s, hEventSrc);
    if (m == nullptr) return GC_ERR_INVALID_HANDLE;
    EventRegistration* reg = FindRegistration(*m, iEventID);
    // Tells an event the module can never have from one that is merely not registered now.
    if (reg == nullptr) {
      return s.supportedEvents.count({m->kind, iEventID}) == 0 ? GC_ERR_NOT_IMPLEMENTED
                                                               : GC_ERR_NOT_AVAILABLE;
    }
    // A waiter may still hold the registration. This flag makes it return GC_ERR_ABORT, and it
    // must be tested before the source, which is null from here on.
    reg->ended = true;
    reg->source = nullptr;
    // The map entry goes first, while the module's list still keeps the object alive. After the
    // second erase reg may be dangling.
    s.events.erase(reg->handle);
    m->events.erase(std::find_if(m->events.begin(), m->events.end(),
                                 [&](const auto& r) { return r.get() == reg; }));
    EventWake().notify_all();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR EventGetData(EVENT_HANDLE hEvent, void* pBuffer, std::size_t* piSize,
                                   std::uint64_t iTimeout) {
  return RunInitialized(Ep::EventGetData, {{iTimeout}}, [&](State& s, Lock& lock) -> GC_ERROR {
    const auto reg = FindEvent(s, hEvent);
    if (!reg) return GC_ERR_INVALID_HANDLE;
    if (pBuffer == nullptr || piSize == nullptr) return GC_ERR_INVALID_PARAMETER;
    // The lock is released during the wait, so the registration's state has to be examined afresh
    // afterwards.
    WaitForEvent(*reg, iTimeout, lock);
    // Must precede the pending check: an ended registration has no pending events and would be
    // reported as a timeout.
    if (reg->ended) return GC_ERR_ABORT;
    if (PendingEvents(*reg) == 0) return GC_ERR_TIMEOUT;
    if (IsNewBuffer(*reg) && reg->source->kind == Kind::Stream)
      return TakeNewBuffer(*static_cast<Stream*>(reg->source), pBuffer, piSize);
    return TakeQueued(*reg, pBuffer, piSize);
  });
}

KDSIM_EXPORT GC_ERROR EventGetInfo(EVENT_HANDLE hEvent, std::int32_t iInfoCmd,
                                   INFO_DATATYPE* piType, void* pBuffer, std::size_t* piSize) {
  const CallArgs args{{std::uint64_t(iInfoCmd)}};
  return RunInitialized(Ep::EventGetInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    const auto reg = FindEvent(s, hEvent);
    if (!reg) return GC_ERR_INVALID_HANDLE;
    const bool newBuffer = IsNewBuffer(*reg);
    std::optional<InfoValue> value;
    switch (iInfoCmd) {
      case EVENT_EVENT_TYPE:
        value = InfoValue::Int32(reg->type);
        break;
      // For a stream's new-buffer event this is the length of the output queue, so taking a buffer
      // lowers it, while the fired count does not go down.
      case EVENT_NUM_IN_QUEUE:
        value = InfoValue::Size(PendingEvents(*reg));
        break;
      case EVENT_NUM_FIRED:
        value = InfoValue::UInt64(reg->fired);
        break;
      case EVENT_SIZE_MAX:
        value = InfoValue::Size(newBuffer ? sizeof(EVENT_NEW_BUFFER_DATA) : kEventDataMax);
        break;
      case EVENT_INFO_DATA_SIZE_MAX:
        // The ID and the value of a new-buffer event are one pointer each.
        value = InfoValue::Size(newBuffer ? sizeof(void*) : KDSIM_EVENT_INFO_MAX);
        break;
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
    return Answer(*value, {piType, pBuffer, piSize});
  });
}

KDSIM_EXPORT GC_ERROR EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer,
                                       std::size_t iInSize, std::int32_t iInfoCmd,
                                       INFO_DATATYPE* piType, void* pOutBuffer,
                                       std::size_t* piOutSize) {
  const CallArgs args{{iInSize, std::uint64_t(iInfoCmd)}};
  return RunInitialized(Ep::EventGetDataInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    const auto reg = FindEvent(s, hEvent);
    if (!reg) return GC_ERR_INVALID_HANDLE;
    if (pInBuffer == nullptr) return GC_ERR_INVALID_PARAMETER;
    // The registration's type chooses the decoder. The block is the caller's copy, so nothing is
    // taken from the queue and the same data can be queried repeatedly.
    const auto value = IsNewBuffer(*reg) ? NewBufferDataInfo(pInBuffer, iInSize, iInfoCmd)
                                         : EventDataInfo(pInBuffer, iInSize, iInfoCmd);
    if (!value) return GC_ERR_INVALID_PARAMETER;
    return Answer(*value, {piType, pOutBuffer, piOutSize});
  });
}

// Ties each exported signature to the GenTL header at compile time.
static_assert(std::is_same_v<decltype(&GCRegisterEvent), PGCRegisterEvent>);
static_assert(std::is_same_v<decltype(&GCUnregisterEvent), PGCUnregisterEvent>);
static_assert(std::is_same_v<decltype(&EventGetData), PEventGetData>);
static_assert(std::is_same_v<decltype(&EventGetInfo), PEventGetInfo>);
static_assert(std::is_same_v<decltype(&EventGetDataInfo), PEventGetDataInfo>);

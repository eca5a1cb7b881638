// The data stream's entry points: buffers, queues, acquisition, stream info.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <GenTL/GenTL.h>
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "core/StreamControl.h"

using namespace GenTL;
using namespace kdgige;

namespace {

// Used for the allocation and reported as STREAM_INFO_BUF_ALIGNMENT, so the two stay in step.
constexpr std::size_t kAlignment = 64;

std::optional<Info> StreamInfo(Stream& s, std::int32_t command) {
  // Answered before the lock is taken: it reads through the device's description, and the
  // receiver's Acquire and Deliver should not wait for that.
  if (command == STREAM_INFO_PAYLOAD_SIZE) return Info::Size(PayloadSize(s));
  std::lock_guard lock(s.mutex);
  switch (command) {
    case STREAM_INFO_ID:
      return Info::Text(s.id);
    case STREAM_INFO_NUM_DELIVERED:
      return Info::U64(s.delivered);
    case STREAM_INFO_NUM_UNDERRUN:
      // Underruns are counted by the receiver, whereas the delivered count is kept by the stream
      // itself.
      return Info::U64(s.receiver.Counters().framesUnderrun);
    case STREAM_INFO_NUM_ANNOUNCED:
      return Info::Size(s.buffers.size());
    case STREAM_INFO_NUM_QUEUED:
      // A buffer being filled is in neither queue, so with 5 announced there may be 3 queued, 1
      // awaiting delivery and 1 with the receiver.
      return Info::Size(s.input.size());
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
      return Info::Size(s.output.size());
    case STREAM_INFO_NUM_STARTED:
      return Info::U64(s.started);
    case STREAM_INFO_IS_GRABBING:
      return Info::Bool(s.acquiring);
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
      return Info::Bool(true);
    case STREAM_INFO_TLTYPE:
      return Info::Text("GEV");
    case STREAM_INFO_NUM_CHUNKS_MAX:
      return Info::Size(64);
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
      // One buffer is enough to start; StartStream refuses only when none is announced.
      return Info::Size(1);
    case STREAM_INFO_BUF_ALIGNMENT:
      return Info::Size(kAlignment);
    default:
      return std::nullopt;
  }
}

// Moves every buffer in `from` to `to` (or to no queue), as DSFlushQueue asks.
void MoveAll(std::deque<Buffer*>& from, std::deque<Buffer*>* to, Buffer::State state) {
  // The caller holds the stream's mutex and passes the state that fits the target: kAnnounced when
  // there is no queue, or QueueUnqueued and DSRevokeBuffer would pass over the buffer. Order is
  // kept, behind whatever `to` already holds.
  for (Buffer* b : from) {
    b->state = state;
    if (to != nullptr) to->push_back(b);
  }
  from.clear();
}

// Every buffer neither queued, filling nor waiting for delivery goes to the input queue.
void QueueUnqueued(Stream& s) {
  // The state alone decides, which is why each change of queue must set it. Buffers are appended
  // in the map's order, not in the order they were last used.
  for (auto& [handle, b] : s.buffers) {
    if (b->state == Buffer::State::kAnnounced) {
      b->state = Buffer::State::kQueued;
      s.input.push_back(b.get());
    }
  }
}

}  // namespace

// The stream owns both the buffer and its memory. The new buffer is in no queue, so the receiver
// cannot use it until the host queues it.
KDGEV_EXPORT GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, std::size_t iBufferSize,
                                               void* pPrivate, BUFFER_HANDLE* phBuffer) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto tree = Lock();  // before the stream's mutex, as everywhere: the handle table changes
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    if (phBuffer == nullptr || iBufferSize == 0) return GC_ERR_INVALID_PARAMETER;
    auto buffer = std::make_shared<Buffer>();
    // aligned_alloc expects a multiple of the alignment: 1000 becomes 1063 / 64 * 64 = 1024, and
    // 1024 stays 1024.
    const std::size_t rounded = (iBufferSize + kAlignment - 1) / kAlignment * kAlignment;
    buffer->owned.reset(static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, rounded)));
    if (!buffer->owned) return GC_ERR_OUT_OF_MEMORY;
    buffer->data = buffer->owned.get();
    // The size as asked, so the padding is offered neither to the receiver nor to the host.
    buffer->size = iBufferSize;
    buffer->userPointer = pPrivate;
    std::lock_guard lock(s->mutex);
    s->buffers[buffer->Handle()] = buffer;
    Register(buffer);
    *phBuffer = buffer->Handle();
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer,
                                     void** pPrivate) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto tree = Lock();
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    std::lock_guard lock(s->mutex);
    const auto it = s->buffers.find(hBuffer);
    if (it == s->buffers.end()) return GC_ERR_INVALID_HANDLE;
    // The queues and the receiver hold plain pointers, so a buffer that is queued, filling or
    // awaiting delivery must not be freed. DSFlushQueue can take it out of a queue first.
    if (it->second->state != Buffer::State::kAnnounced) return GC_ERR_RESOURCE_IN_USE;
    if (pBuffer != nullptr) *pBuffer = nullptr;  // the memory was ours, and goes with it
    // Read, like the handle below, before the erase, which may drop the last reference to the
    // buffer.
    if (pPrivate != nullptr) *pPrivate = it->second->userPointer;
    Unregister(*it->second);
    s->buffers.erase(it);
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    std::lock_guard lock(s->mutex);
    const auto it = s->buffers.find(hBuffer);
    if (it == s->buffers.end()) return GC_ERR_INVALID_HANDLE;
    Buffer& b = *it->second;
    // Keeps a buffer from standing in a queue twice or being queued while the receiver fills it.
    if (b.state != Buffer::State::kAnnounced) return GC_ERR_RESOURCE_IN_USE;
    b.state = Buffer::State::kQueued;
    b.newData = false;
    // Added at the back, while Acquire takes from the front, so buffers are filled in the order
    // they were queued.
    s->input.push_back(&b);
    return GC_ERR_SUCCESS;
  });
}

// Works on the two queues and on unqueued buffers. A buffer being filled is left alone by every
// operation and comes back through Deliver or Release.
KDGEV_EXPORT GC_ERROR DSFlushQueue(DS_HANDLE hDataStream, std::int32_t iOperation) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    std::lock_guard lock(s->mutex);
    switch (iOperation) {
      case ACQ_QUEUE_INPUT_TO_OUTPUT:
        // These buffers got no frame from the move, so neither the delivered count nor the event's
        // count goes up.
        MoveAll(s->input, &s->output, Buffer::State::kOutput);
        break;
      case ACQ_QUEUE_OUTPUT_DISCARD:
        MoveAll(s->output, nullptr, Buffer::State::kAnnounced);
        break;
      case ACQ_QUEUE_ALL_TO_INPUT:
        // The output queue moves first, so its buffers are filled again ahead of those that were
        // in no queue.
        MoveAll(s->output, &s->input, Buffer::State::kQueued);
        QueueUnqueued(*s);
        break;
      case ACQ_QUEUE_UNQUEUED_TO_INPUT:
        QueueUnqueued(*s);
        break;
      case ACQ_QUEUE_ALL_DISCARD:
        MoveAll(s->input, nullptr, Buffer::State::kAnnounced);
        MoveAll(s->output, nullptr, Buffer::State::kAnnounced);
        break;
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
    // Sent after each valid operation, whether or not the output queue grew, so a waiter has to
    // look at the queue again.
    s->filled.notify_all();
    return GC_ERR_SUCCESS;
  });
}

// The flags and the number of frames are accepted but not used: the acquisition runs until it is
// stopped.
KDGEV_EXPORT GC_ERROR DSStartAcquisition(DS_HANDLE hDataStream, std::int32_t /*iStartFlags*/,
                                         std::uint64_t /*iNumToAcquire*/) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    return StartStream(*s);
  });
}

KDGEV_EXPORT GC_ERROR DSStopAcquisition(DS_HANDLE hDataStream, std::int32_t /*iStopFlags*/) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    // The stop flags make no difference. Frames already in the output queue stay there for the
    // host.
    return StopStream(*s);
  });
}

KDGEV_EXPORT GC_ERROR DSGetInfo(DS_HANDLE hDataStream, std::int32_t iInfoCmd, INFO_DATATYPE* piType,
                                void* pBuffer, std::size_t* piSize) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    // An unknown command ends here, before the host's pointers are looked at.
    const auto info = StreamInfo(*s, iInfoCmd);
    if (!info) return GC_ERR_INVALID_PARAMETER;
    return Answer(info, piType, pBuffer, piSize);
  });
}

// Holds the tree's lock throughout, because CloseStream withdraws handles; the stream's mutex is
// taken inside it, which keeps the usual order. The local `s` keeps the stream alive until the
// function is done.
KDGEV_EXPORT GC_ERROR DSClose(DS_HANDLE hDataStream) {
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto lock = Lock();
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    CloseStream(*s);
    // Frees the device's only place for a stream, so OpenStream can succeed again.
    s->owner->stream.reset();
    return GC_ERR_SUCCESS;
  });
}

static_assert(std::is_same_v<decltype(&DSAllocAndAnnounceBuffer), PDSAllocAndAnnounceBuffer>);
static_assert(std::is_same_v<decltype(&DSRevokeBuffer), PDSRevokeBuffer>);
static_assert(std::is_same_v<decltype(&DSQueueBuffer), PDSQueueBuffer>);
static_assert(std::is_same_v<decltype(&DSFlushQueue), PDSFlushQueue>);
static_assert(std::is_same_v<decltype(&DSStartAcquisition), PDSStartAcquisition>);
static_assert(std::is_same_v<decltype(&DSStopAcquisition), PDSStopAcquisition>);
static_assert(std::is_same_v<decltype(&DSGetInfo), PDSGetInfo>);
static_assert(std::is_same_v<decltype(&DSClose), PDSClose>);

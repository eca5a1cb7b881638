// The data stream entry points: the buffer model (announce, queue, flush, revoke), acquisition
// start/stop and DSGetInfo.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Export.h"
#include "core/InfoValue.h"
#include "engine/Engine.h"
#include "entry/EventQueues.h"
#include "entry/StreamLookup.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// One row of the DSGetInfo table: a command and a captureless function that works out its answer
// from the stream at the moment of the call.
struct StreamInfoEntry {
  std::int32_t cmd;
  InfoValue (*get)(const Stream&);
};

// DSGetInfo scans these rows in order, and a command without a row is answered with
// GC_ERR_INVALID_PARAMETER, so supporting a new command means adding a row here. The queue counts
// are read from the live containers and need no counters kept in step.
const StreamInfoEntry kStreamInfo[] = {
    {STREAM_INFO_ID, [](const Stream& st) { return InfoValue::String(st.id); }},
    {STREAM_INFO_NUM_DELIVERED, [](const Stream& st) { return InfoValue::UInt64(st.delivered); }},
    {STREAM_INFO_NUM_UNDERRUN, [](const Stream& st) { return InfoValue::UInt64(st.underrun); }},
    {STREAM_INFO_NUM_ANNOUNCED,
     [](const Stream& st) { return InfoValue::Size(st.announced.size()); }},
    {STREAM_INFO_NUM_QUEUED, [](const Stream& st) { return InfoValue::Size(st.input.size()); }},
    {STREAM_INFO_NUM_AWAIT_DELIVERY,
     [](const Stream& st) { return InfoValue::Size(st.output.size()); }},
    {STREAM_INFO_NUM_STARTED, [](const Stream& st) { return InfoValue::UInt64(st.started); }},
    {STREAM_INFO_PAYLOAD_SIZE,
     [](const Stream& st) {
       // The camera is asked on each query; the stream keeps no copy of the payload size that
       // could go stale.
       return InfoValue::Size(static_cast<std::size_t>(st.device->model->camera.PayloadSize()));
     }},
    {STREAM_INFO_IS_GRABBING, [](const Stream& st) { return InfoValue::Bool(st.grabbing); }},
    {STREAM_INFO_DEFINES_PAYLOADSIZE, [](const Stream&) { return InfoValue::Bool(true); }},
    {STREAM_INFO_TLTYPE, [](const Stream&) { return InfoValue::String("Custom"); }},
    {STREAM_INFO_BUF_ANNOUNCE_MIN, [](const Stream&) { return InfoValue::Size(1); }},
    {STREAM_INFO_BUF_ALIGNMENT, [](const Stream&) { return InfoValue::Size(1); }},
};

// Appends in order, so buffers keep their sequence: {A, B} moved onto {C} gives {C, A, B} and an
// empty source. The place must change together with the queue, because DSQueueBuffer and
// DSRevokeBuffer judge a buffer by its place and do not search the queues.
void MoveAll(std::deque<Buffer*>& from, std::deque<Buffer*>& to, Place place) {
  for (Buffer* b : from) {
    b->place = place;
    to.push_back(b);
  }
  from.clear();
}

// Drops only the queue's raw pointers. The buffers stay owned by the stream's announced list, and
// the Announced place makes them ready to be queued or revoked again.
void Discard(std::deque<Buffer*>& queue) {
  for (Buffer* b : queue) b->place = Place::Announced;
  queue.clear();
}

// Walks the announced list, so buffers enter the input queue in the order they were announced, not
// the order they were last used. Buffers in another place are skipped, which keeps a buffer from
// being queued twice.
void UnqueuedToInput(Stream& st) {
  for (const auto& b : st.announced)
    if (b->place == Place::Announced) {
      b->place = Place::Input;
      // Clears the mark of an earlier fill, so old contents do not pass for new data.
      b->frame.newData = false;
      st.input.push_back(b.get());
    }
}

// The standard's five queue operations; the buffer being filled is never touched.
GC_ERROR Flush(Stream& st, std::int32_t operation) {
  switch (operation) {
    case ACQ_QUEUE_INPUT_TO_OUTPUT: {
      // These buffers reach the output queue without being filled, so they must not claim new
      // data.
      for (Buffer* b : st.input) b->frame.newData = false;
      // Counted before the move, because MoveAll leaves the input queue empty.
      const std::size_t moved = st.input.size();
      MoveAll(st.input, st.output, Place::Output);
      // One notification for each moved buffer, after all are in the output queue: flushing three
      // buffers raises a registered event's fired count by three.
      for (std::size_t i = 0; i < moved; ++i) NewBufferDelivered(st);
      break;
    }
    case ACQ_QUEUE_OUTPUT_DISCARD:
      Discard(st.output);
      break;
    // The discard has to come first. It returns delivered buffers to the Announced place, which is
    // what UnqueuedToInput looks for; the other way round they would end up in no queue.
    case ACQ_QUEUE_ALL_TO_INPUT:
      Discard(st.output);
      UnqueuedToInput(st);
      break;
    case ACQ_QUEUE_UNQUEUED_TO_INPUT:
      UnqueuedToInput(st);
      break;
    case ACQ_QUEUE_ALL_DISCARD:
      Discard(st.input);
      Discard(st.output);
      break;
    // Leaves before the wake-up below, since no queue was changed.
    default:
      return GC_ERR_INVALID_PARAMETER;
  }
  EngineWake().notify_all();
  return GC_ERR_SUCCESS;
}

}  // namespace

KDSIM_EXPORT GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, std::size_t iBufferSize,
                                               void* pPrivate, BUFFER_HANDLE* phBuffer) {
  const CallArgs args{{iBufferSize}};
  // As in the other calls here, the handle is checked before the parameters, so a bad handle wins
  // when both are wrong.
  return RunInitialized(Ep::DSAllocAndAnnounceBuffer, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    if (phBuffer == nullptr || iBufferSize == 0) return GC_ERR_INVALID_PARAMETER;
    if (iBufferSize > KDSIM_MAX_BUFFER_SIZE) return GC_ERR_OUT_OF_MEMORY;
    // The nothrow form turns a failed allocation into null, and so into an error code instead of
    // an exception. The trailing parentheses fill the memory with zeros.
    std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[iBufferSize]());
    if (!memory) return GC_ERR_OUT_OF_MEMORY;
    // The announced list owns the buffer, while the input and output queues hold plain pointers to
    // it. The buffer joins neither queue here; that takes DSQueueBuffer or a flush.
    st->announced.push_back(std::make_unique<Buffer>(st, std::move(memory), iBufferSize, pPrivate));
    *phBuffer = st->announced.back()->handle;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer,
                                     void** pPrivate) {
  return RunInitialized(Ep::DSRevokeBuffer, {}, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    // A buffer in a queue is still pointed to from there, and destroying it would leave that
    // pointer dangling.
    if (b->place != Place::Announced) return GC_ERR_BUSY;
    // The memory was the producer's and goes with the buffer.
    if (pBuffer != nullptr) *pBuffer = nullptr;
    // Must be read before the erase below, which destroys the buffer.
    if (pPrivate != nullptr) *pPrivate = b->userPointer;
    auto& list = st->announced;
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.get() == b; }));
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer) {
  return RunInitialized(Ep::DSQueueBuffer, {}, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    // Only a buffer outside the queues may be queued, so a second call for the same buffer gets
    // GC_ERR_BUSY and adds no duplicate pointer.
    if (b->place != Place::Announced) return GC_ERR_BUSY;
    b->place = Place::Input;
    b->frame.newData = false;
    st->input.push_back(b);
    // Input has grown, so whoever sleeps on the engine's condition must look again.
    EngineWake().notify_all();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DSFlushQueue(DS_HANDLE hDataStream, std::int32_t iOperation) {
  // The cast sign-extends, so an operation of -1 is passed on as 2^64 - 1. Flush gets the original
  // value.
  return RunInitialized(Ep::DSFlushQueue, {{std::uint64_t(iOperation)}},
                        [&](State& s, Lock&) -> GC_ERROR {
                          Stream* st = FindModule<Stream>(s, hDataStream);
                          if (st == nullptr) return GC_ERR_INVALID_HANDLE;
                          return Flush(*st, iOperation);
                        });
}

KDSIM_EXPORT GC_ERROR DSStartAcquisition(DS_HANDLE hDataStream, std::int32_t iStartFlags,
                                         std::uint64_t iNumToAcquire) {
  const CallArgs args{{std::uint64_t(iStartFlags), iNumToAcquire}};
  return RunInitialized(Ep::DSStartAcquisition, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    if (st->grabbing) return GC_ERR_RESOURCE_IN_USE;
    // Zero is refused rather than read as no limit.
    if (iNumToAcquire == 0) return GC_ERR_INVALID_PARAMETER;
    // The flags, the number to acquire and the cleared progress are set before StartEngine, so it
    // finds this run's values and not those of the last one.
    st->startFlags = iStartFlags;
    st->numToAcquire = iNumToAcquire;
    st->acquired = 0;
    StartEngine(*st);
    st->grabbing = true;
    EngineWake().notify_all();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DSStopAcquisition(DS_HANDLE hDataStream, std::int32_t iStopFlags) {
  const CallArgs args{{std::uint64_t(iStopFlags)}};
  return RunInitialized(Ep::DSStopAcquisition, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    // Stopping a stream that is not grabbing is an error, so a second stop in a row fails.
    if (!st->grabbing) return GC_ERR_ERROR;
    st->stopFlags = iStopFlags;
    // Cleared before StopEngine, so the stream already counts as stopped while the engine is being
    // shut down.
    st->grabbing = false;
    StopEngine(*st);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT GC_ERROR DSGetInfo(DS_HANDLE hDataStream, std::int32_t iInfoCmd, INFO_DATATYPE* piType,
                                void* pBuffer, std::size_t* piSize) {
  return RunInitialized(Ep::DSGetInfo, {{std::uint64_t(iInfoCmd)}},
                        [&](State& s, Lock&) -> GC_ERROR {
                          Stream* st = FindModule<Stream>(s, hDataStream);
                          if (st == nullptr) return GC_ERR_INVALID_HANDLE;
                          for (const auto& e : kStreamInfo)
                            if (e.cmd == iInfoCmd)
                              return Answer(e.get(*st), {piType, pBuffer, piSize});
                          return GC_ERR_INVALID_PARAMETER;
                        });
}

KDSIM_EXPORT GC_ERROR DSClose(DS_HANDLE hDataStream) {
  return RunInitialized(Ep::DSClose, {}, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    auto& list = st->device->streams;
    // The device owns its streams, so erasing the entry destroys the stream together with its
    // announced buffers. st must not be used afterwards.
    list.erase(
        std::find_if(list.begin(), list.end(), [&](const auto& x) { return x.get() == st; }));
    return GC_ERR_SUCCESS;
  });
}

// These checks compare each exported function with the pointer type in the GenTL header, so a
// signature that drifts from it breaks the build and not a caller at run time.
static_assert(std::is_same_v<decltype(&DSAllocAndAnnounceBuffer), PDSAllocAndAnnounceBuffer>);
static_assert(std::is_same_v<decltype(&DSRevokeBuffer), PDSRevokeBuffer>);
static_assert(std::is_same_v<decltype(&DSQueueBuffer), PDSQueueBuffer>);
static_assert(std::is_same_v<decltype(&DSFlushQueue), PDSFlushQueue>);
static_assert(std::is_same_v<decltype(&DSStartAcquisition), PDSStartAcquisition>);
static_assert(std::is_same_v<decltype(&DSStopAcquisition), PDSStopAcquisition>);
static_assert(std::is_same_v<decltype(&DSGetInfo), PDSGetInfo>);
static_assert(std::is_same_v<decltype(&DSClose), PDSClose>);

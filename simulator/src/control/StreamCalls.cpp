// Control calls that look into streams (counters, queues) and set producer-specific buffer info.
#include <algorithm>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "core/Traverse.h"

using namespace GenTL;
using namespace kdsim;

KDSIM_EXPORT int32_t KdSimGetStreamState(const char* stream, KdSimStreamState* state) {
  return RunControl([&](State& s) -> std::int32_t {
    if (state == nullptr) return GC_ERR_INVALID_PARAMETER;
    const Stream* st = FindOpenStream(s, stream);
    if (st == nullptr) return GC_ERR_INVALID_ID;
    *state = KdSimStreamState{};
    state->announced = st->announced.size();
    state->inputPool = st->input.size();
    state->outputQueue = st->output.size();
    state->filling = st->filling != nullptr ? 1 : 0;
    state->delivered = st->delivered;
    state->underrun = st->underrun;
    state->started = st->started;
    state->nextFrameId = st->nextFrameId;
    state->numToAcquire = st->numToAcquire;
    state->startFlags = st->startFlags;
    state->stopFlags = st->stopFlags;
    state->grabbing = st->grabbing ? 1 : 0;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimGetStreamQueue(const char* stream, int32_t queue, void** handles,
                                         size_t* count) {
  return RunControl([&](State& s) -> std::int32_t {
    if (count == nullptr) return GC_ERR_INVALID_PARAMETER;
    const Stream* st = FindOpenStream(s, stream);
    if (st == nullptr) return GC_ERR_INVALID_ID;
    std::vector<void*> list;
    switch (queue) {
      case KDSIM_QUEUE_ANNOUNCED:
      case KDSIM_QUEUE_UNQUEUED:
        for (const auto& b : st->announced)
          if (queue == KDSIM_QUEUE_ANNOUNCED || b->place == Place::Announced)
            list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_INPUT:
        for (const Buffer* b : st->input) list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_OUTPUT:
        for (const Buffer* b : st->output) list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_FILLING:
        if (st->filling != nullptr) list.push_back(st->filling->handle);
        break;
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
    if (handles == nullptr) {
      *count = list.size();
      return GC_ERR_SUCCESS;
    }
    if (*count < list.size()) {
      *count = list.size();
      return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::copy(list.begin(), list.end(), handles);
    *count = list.size();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetBufferCustomInfo(int32_t infoCmd, const void* data, size_t size) {
  return RunControl([&](State& s) -> std::int32_t {
    if (infoCmd < BUFFER_INFO_CUSTOM_ID || (data == nullptr && size > 0))
      return GC_ERR_INVALID_PARAMETER;
    if (data == nullptr) {
      s.customBufferInfo.erase(infoCmd);
    } else {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      s.customBufferInfo[infoCmd].assign(bytes, bytes + size);
    }
    return GC_ERR_SUCCESS;
  });
}

// What an acquisition and the frames taken from it share.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

struct AcquisitionShared {
  std::shared_ptr<CDataStream> stream;
  std::shared_ptr<CEvent> event;
  BufferList buffers;
  std::uint64_t payloadSize = 0;
  // Held while a frame queues its buffer and while the acquisition stops, so that no buffer
  // is queued once the teardown has begun.
  std::mutex mutex;
  std::atomic<bool> active{false};
  // The set-up steps' undo, run in reverse order by Stop.
  std::vector<std::function<bool()>> teardown;
};

}  // namespace KdGenericDeviceAccess::detail

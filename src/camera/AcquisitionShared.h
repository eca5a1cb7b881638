// What an acquisition and the frames taken from it share.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

struct DataStreamState;
struct EventState;

struct AcquisitionShared {
  std::shared_ptr<CDataStream> stream;
  std::shared_ptr<CEvent> event;
  // The states behind the two, which live as long as they do: read once at the start rather
  // than on every frame.
  DataStreamState* streamState = nullptr;
  const EventState* eventState = nullptr;
  // Kept as long as the acquisition: a frame points into it without a share of its own.
  BufferList buffers;
  std::uint64_t payloadSize = 0;
  // Held by Stop for the whole teardown.
  std::mutex stopMutex;
  std::atomic<bool> active{false};
  // Frames giving their buffer back right now. A frame counts itself in before it reads
  // `active`, Stop clears `active` before it reads the count, so either the frame sees the
  // stop and queues nothing, or Stop sees the frame and waits for it: no buffer is queued once
  // the teardown has begun, and a frame's release takes no lock.
  std::atomic<std::size_t> releasing{0};
  std::mutex releaseMutex;
  std::condition_variable released;
  // The set-up steps' undo, run in reverse order by Stop.
  std::vector<std::function<bool()>> teardown;
};

// Ends the acquisition for the frames: none queues its buffer after this returns.
void EndFrameReleases(AcquisitionShared& shared);

}  // namespace KdGenericDeviceAccess::detail

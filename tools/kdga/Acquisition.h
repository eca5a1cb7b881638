#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include <KdGenericDeviceAccess/Acquisition.h>
#include <KdGenericDeviceAccess/Types.h>

#include "ModuleFeatures.h"
#include "Progress.h"

namespace kdga {

struct AcquisitionPlan {
  std::uint64_t frames = 10;       // 0: until `stop` is set
  std::uint32_t buffers = 4;       // raised to the stream's minimum
  std::uint32_t timeoutMs = 5000;  // longest wait for one frame
  std::uint64_t bufferMemoryLimit = KdGenericDeviceAccess::kDefaultBufferMemoryLimit;
};

struct AcquisitionResult {
  FrameCounts counts;
  double seconds = 0;  // from the start of acquisition to the last frame
  bool timedOut = false;
  bool interrupted = false;
  std::uint32_t buffers = 0;
  std::uint64_t payloadSize = 0;
};

// Called with each filled buffer. True holds the buffer back from the producer until the next
// frame that the handler holds (or the end), instead of queueing it again at once. With
// `mayHold` false there are too few buffers to keep one out of the queue: the frame is queued
// again whatever the handler returns, so it copies what it wants to keep.
using FrameHandler =
    std::function<bool(KdGenericDeviceAccess::CBuffer& buffer, bool incomplete, bool mayHold)>;
// Called once when the loop ends, before the buffers are revoked, with the buffer still held
// (nullptr when none is); not after a timeout.
using HeldFrameHandler = std::function<void(KdGenericDeviceAccess::CBuffer* buffer)>;

// The acquisition loop on an open stream: payload-size buffers, a new-buffer event, queue,
// start (with the remote device's AcquisitionStart where it has one), polling for filled
// buffers (waiting inside the producer) and queueing them again; then stop, flush, revoke and
// unregister, also when the handler throws. Throws ToolError when the stream cannot be set up,
// and before any buffer is announced when the buffers would take more than the plan's limit.
AcquisitionResult Acquire(const std::shared_ptr<KdGenericDeviceAccess::CDataStream>& stream,
                          const ModuleFeatures& remote, const AcquisitionPlan& plan,
                          const FrameHandler& handler, const HeldFrameHandler& onHeld,
                          Progress& progress, const std::atomic<bool>& stop);

}  // namespace kdga

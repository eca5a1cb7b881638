/*
 * Runs one acquisition: checks the memory the buffers need, starts the stream, then polls for
 * frames until the planned count, a stop request or a timeout ends the loop. Each frame goes to
 * the handler and then back to the producer, except that one frame at a time may be held back for
 * later use. The counts gathered on the way feed both the progress display and the returned
 * result.
 */
#include "Acquisition.h"

#include <algorithm>
#include <chrono>

#include <KdGenericDeviceAccess/Acquisition.h>
#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/DataStream.h>

#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

namespace kdga {
namespace {

// The longest single wait for a frame inside the producer: the loop still sees Ctrl-C and
// shows progress this often while no frame comes.
constexpr std::uint64_t kWaitSliceMs = 100;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

AcquisitionResult Acquire(const std::shared_ptr<kda::CDataStream>& stream,
                          const ModuleFeatures& remote, const AcquisitionPlan& plan,
                          const FrameHandler& handler, const HeldFrameHandler& onHeld,
                          Progress& progress, const std::atomic<bool>& stop) {
  AcquisitionResult result;
  // Asked before Start, so that a plan over the limit fails with a message naming the options to
  // change.
  const std::uint64_t bufferMemory =
      kda::CAcquisition::BufferMemory(stream, remote.map, plan.buffers);
  if (bufferMemory > plan.bufferMemoryLimit) {
    throw ToolError("the " + std::to_string(plan.buffers) + " buffers would take " +
                    std::to_string(bufferMemory) + " bytes, more than the limit of " +
                    std::to_string(plan.bufferMemoryLimit) +
                    " bytes: use fewer --buffers or raise --buffer-memory");
  }
  // Declared before the held frame below, so on every way out, exceptions included, the held frame
  // is destroyed first.
  auto acquisition =
      kda::CAcquisition::Start(stream, remote.map, plan.buffers, plan.bufferMemoryLimit);
  if (!acquisition) throw ToolError("cannot start the acquisition" + std::string(kLogHint));
  result.payloadSize = acquisition->PayloadSize();
  // Taken from the acquisition and not from the plan, since the count may have been raised to the
  // stream's minimum.
  result.buffers = acquisition->BufferCount();
  // Holding the only buffer would leave the producer none to fill.
  const bool mayHold = result.buffers > 1;

  const auto started = Clock::now();
  // Starting at the loop's start makes the timeout cover the wait for the first frame too, and
  // gives 0 seconds when no frame comes.
  auto lastFrame = started;
  const auto timeout = std::chrono::milliseconds(plan.timeoutMs);
  // The frame the handler holds back; returned to the producer when the next one is held.
  kda::CFrame held;
  const auto queueAgain = [](kda::CFrame& frame) {
    if (!frame.Release()) throw ToolError("cannot queue a buffer again" + std::string(kLogHint));
  };
  // The count is tested before the stop flag, so a stop that arrives with the last wanted frame
  // does not mark the result as interrupted.
  while (plan.frames == 0 || result.counts.frames < plan.frames) {
    if (stop.load()) {
      result.interrupted = true;
      break;
    }
    const auto waited = Clock::now() - lastFrame;
    if (waited > timeout) {
      result.timedOut = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - waited);
    // The time left is not negative here, but under a millisecond it truncates to 0, which the
    // clamp raises to 1. With a timeout of 5000 ms, 1200 ms waited gives a slice of 100, and 4950
    // ms waited gives 50.
    const std::uint64_t waitMs =
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(left.count()), 1, kWaitSliceMs);
    if (kda::CFrame frame = acquisition->GetFrame(waitMs)) {
      lastFrame = Clock::now();
      ++result.counts.frames;
      bool incomplete = frame->IsIncomplete();
      if (incomplete) ++result.counts.incomplete;
      if (handler(frame.Buffer(), incomplete, mayHold) && mayHold) {
        // The older frame must go back before it is overwritten. If the handler holds frames 1 and
        // 3 but not 2, frame 2 is queued at once and frame 1 when frame 3 arrives.
        if (held) queueAgain(held);
        held = std::move(frame);
      } else {
        queueAgain(frame);
      }
    }
    double seconds = SecondsSince(started);
    if (progress.Due(seconds)) {
      result.counts.lost = stream->GetLostFrames();
      progress.Show(result.counts, seconds);
    }
  }
  // Measured to the last frame, so that a final wait without frames does not lower the frame rate.
  result.seconds = std::chrono::duration<double>(lastFrame - started).count();
  result.counts.lost = stream->GetLostFrames();
  progress.Finish(result.counts, result.seconds);
  // Runs while the held frame still owns its buffer; the pointer is not for keeping after the
  // call.
  if (!result.timedOut) onHeld(held ? &held.Buffer() : nullptr);
  return result;
}

}  // namespace kdga

// What a Python camera and its frames share. Everything here runs with the GIL held, which
// orders it; only the wait for a frame and conversions run without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <KdGenericDeviceAccess/Camera.h>

namespace kdga_python {

// Counts of the running (or last) acquisition, as Camera.statistics reports them.
struct AcquisitionCounts {
  std::uint64_t delivered = 0;    // frames handed to Python
  std::uint64_t incomplete = 0;   // of those, frames the producer marked incomplete
  std::uint64_t lostAtStart = 0;  // the stream's lost-frame count when the acquisition began
  std::chrono::steady_clock::time_point started{};
  std::chrono::steady_clock::time_point stopped{};  // when stop was asked for; zero while running
};

struct CameraState {
  std::unique_ptr<KdGenericDeviceAccess::CCamera> camera;
  bool closed = false;
  bool stopPending = false;
  // Frames whose buffer is still out of the producer's queue, and takes waiting for a frame:
  // the chain is closed only once both are zero, so no array outlives its buffer's memory.
  int heldFrames = 0;
  int waitingTakes = 0;
  // Who holds the running acquisition: an explicit start() and every frames() iterator. It
  // stops when the last lets go, or at once on stop(). Each start counts a new generation,
  // so an iterator of an earlier acquisition never lets go of a later one.
  std::uint64_t generation = 0;
  int iteratorHolds = 0;
  bool startHold = false;
  AcquisitionCounts counts;

  // Runs a stop or close that waited for the frames and takes still using the buffers.
  void Settle() {
    if (heldFrames > 0 || waitingTakes > 0) return;
    if (stopPending && camera) camera->StopAcquisition();
    stopPending = false;
    if (closed) camera.reset();
  }
  // The camera, or kdga.Error when it is closed.
  KdGenericDeviceAccess::CCamera& Require() const;
  // Whether an acquisition runs that takes can wait on.
  bool Acquiring() const { return !closed && camera && camera->Acquisition() && !stopPending; }
};

// One frame taken from a camera, shared by the Python frame and the arrays that view it.
struct FrameState {
  KdGenericDeviceAccess::CFrame frame;
  std::shared_ptr<CameraState> camera;
  int arrays = 0;  // numpy arrays viewing the buffer
  bool releaseRequested = false;

  FrameState(KdGenericDeviceAccess::CFrame taken, std::shared_ptr<CameraState> owner)
      : frame(std::move(taken)), camera(std::move(owner)) {
    ++camera->heldFrames;
  }
  ~FrameState() { Finish(); }
  FrameState(const FrameState&) = delete;
  FrameState& operator=(const FrameState&) = delete;

  // Asks for the buffer back; it goes back once no array views it.
  void Release() {
    releaseRequested = true;
    if (arrays == 0) Finish();
  }
  bool Released() const { return releaseRequested || !frame; }

 private:
  void Finish() {
    if (!frame) return;
    frame.Release();
    --camera->heldFrames;
    camera->Settle();
  }
};

}  // namespace kdga_python

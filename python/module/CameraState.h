// What a Python camera and its frames share. Everything here runs with the GIL held, which
// orders it; only the wait for a frame and conversions run without it.
#pragma once

#include <memory>
#include <string>

#include <KdGenericDeviceAccess/Camera.h>

namespace kdga_python {

struct CameraState {
  std::unique_ptr<KdGenericDeviceAccess::CCamera> camera;
  bool closed = false;
  bool stopPending = false;
  // Frames whose buffer is still out of the producer's queue, and takes waiting for a frame:
  // the chain is closed only once both are zero, so no array outlives its buffer's memory.
  int heldFrames = 0;
  int waitingTakes = 0;

  // Runs a stop or close that waited for the frames and takes still using the buffers.
  void Settle() {
    if (heldFrames > 0 || waitingTakes > 0) return;
    if (stopPending && camera) camera->StopAcquisition();
    stopPending = false;
    if (closed) camera.reset();
  }
  // The camera, or kdga.Error when it is closed.
  KdGenericDeviceAccess::CCamera& Require() const;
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

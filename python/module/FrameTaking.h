// Starting, stopping and taking frames: the waits of Camera.take() and Camera.frames(), and
// the rule for who holds an acquisition.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "CameraState.h"
#include "Timeouts.h"

namespace kdga_python {

using CameraPtr = std::shared_ptr<CameraState>;
using FramePtr = std::shared_ptr<FrameState>;

// Starts an acquisition; `explicitHold` (start()) keeps it running until stop().
void StartAcquisition(const CameraPtr& state, std::uint32_t buffers, bool explicitHold);
// Stops at once for every holder, or once the frames still held are released.
void StopAcquisition(const CameraPtr& state);

// The next frame, or nullptr when none came in time. Waits in short slices with the GIL
// released, so Ctrl-C (KeyboardInterrupt), stop() and close() end it promptly. A stop()
// meanwhile raises kdga.Error, or sets *stopped and gives nullptr when `stopped` is given.
FramePtr TakeFrame(const CameraPtr& state, const WaitLimit& limit, bool* stopped = nullptr);

// The iterator of Camera.frames(): releases each frame when the next is asked for, and holds
// the acquisition (starting one when none runs) until it ends. stop() ends it.
class FrameStream {
 public:
  FrameStream(CameraPtr camera, std::optional<std::uint64_t> count, std::optional<double> timeout,
              std::uint32_t buffers);
  ~FrameStream() { End(); }
  FrameStream(const FrameStream&) = delete;
  FrameStream& operator=(const FrameStream&) = delete;

  FramePtr Next();
  // Releases the last frame and lets go of the acquisition.
  void End();

 private:
  void LetGo();

  CameraPtr camera_;
  std::optional<std::uint64_t> remaining_;
  std::optional<double> timeout_;
  std::uint64_t generation_ = 0;
  bool holding_ = false;
  FramePtr previous_;
};

}  // namespace kdga_python

#include "FrameTaking.h"

#include <chrono>
#include <string>

#include <pybind11/pybind11.h>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/DataStream.h>

#include "OperationLog.h"

namespace py = pybind11;
namespace kda = KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

namespace kdga_python {
namespace {

// Short enough for Ctrl-C, stop() and close() to feel immediate, long enough to cost nothing
// while frames come: a slice ends as soon as a frame is there.
constexpr std::chrono::milliseconds kWaitSlice{50};

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

[[noreturn]] void RaiseStillHeld(const CameraState& state) {
  RaiseError("live frames or arrays still hold " +
             Plural(static_cast<std::uint64_t>(state.heldFrames), "buffer") +
             " of the stopped acquisition: release them (keep array.copy() instead of "
             "frame.array) before starting again");
}

void RequireStartable(const CameraState& state) {
  if (state.stopPending) RaiseStillHeld(state);
}

// Counts the take as waiting for as long as it runs, however it ends, so that a stop or close
// asked for meanwhile runs once it is done.
class WaitingTake {
 public:
  explicit WaitingTake(CameraState& state) : state_(state) { ++state_.waitingTakes; }
  ~WaitingTake() {
    --state_.waitingTakes;
    state_.Settle();
  }
  WaitingTake(const WaitingTake&) = delete;
  WaitingTake& operator=(const WaitingTake&) = delete;

 private:
  CameraState& state_;
};

std::string Seconds(double seconds) {
  return py::repr(py::float_(seconds)).cast<std::string>() + " s";
}

// Whether this thread is the interpreter's only one: then nothing can release a frame while
// it waits.
bool OnlyPythonThread() {
  PyThreadState* first = PyInterpreterState_ThreadHead(PyInterpreterState_Get());
  return first && !PyThreadState_Next(first);
}

// kdga.Error when every buffer is held by live frames or arrays, so that no frame can come
// unless another thread gives one back: checked before a wait when there is no other thread,
// and once a wait has ended without a frame.
void RequireFreeBuffer(kda::CCamera& camera, const CameraState& state, bool waited) {
  const std::uint32_t buffers = camera.Acquisition()->BufferCount();
  if (state.heldFrames < static_cast<int>(buffers) || (!waited && !OnlyPythonThread())) return;
  RaiseError("no frame can come: all " + Plural(buffers, "buffer") +
             " are held by live frames or arrays (release them, keep array.copy() instead of "
             "frame.array, or start with more buffers)");
}

}  // namespace

void StartAcquisition(const CameraPtr& state, std::uint32_t buffers, bool explicitHold) {
  kda::CCamera& camera = state->Require();
  RequireStartable(*state);
  if (camera.Acquisition()) RaiseError("the camera is already acquiring");
  OperationScope scope;
  if (!camera.StartAcquisition(buffers)) scope.Raise("cannot start the acquisition");
  ++state->generation;
  state->iteratorHolds = 0;
  state->startHold = explicitHold;
  state->counts = AcquisitionCounts{};
  state->counts.started = Clock::now();
  if (const auto& stream = camera.DataStream()) state->counts.lostAtStart = stream->GetLostFrames();
}

void StopAcquisition(const CameraPtr& state) {
  if (!state->camera || !state->camera->Acquisition() || state->stopPending) return;
  state->startHold = false;
  state->counts.stopped = Clock::now();
  state->stopPending = true;
  state->Settle();
}

FramePtr TakeFrame(const CameraPtr& state, const WaitLimit& limit, bool* stopped) {
  kda::CCamera& camera = state->Require();
  RequireStartable(*state);
  if (!camera.Acquisition()) RaiseError("the camera is not acquiring");
  RequireFreeBuffer(camera, *state, false);
  const std::uint64_t generation = state->generation;
  const WaitingTake waiting(*state);
  for (;;) {
    kda::CFrame frame;  // released before `waiting` settles a stop or close
    const auto slice = limit.NextSlice(kWaitSlice);
    {
      py::gil_scoped_release unlocked;
      frame = camera.GetFrame(static_cast<std::uint64_t>(slice.count()));
    }
    if (state->closed) RaiseError("the camera was closed while waiting for a frame");
    if (state->stopPending || state->generation != generation) {
      if (!stopped) RaiseError("the acquisition was stopped while waiting for a frame");
      *stopped = true;
      return nullptr;
    }
    if (frame) {
      ++state->counts.delivered;
      if (frame->IsIncomplete()) ++state->counts.incomplete;
      return std::make_shared<FrameState>(std::move(frame), state);
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (limit.Expired()) break;
  }
  RequireFreeBuffer(camera, *state, true);
  return nullptr;
}

FrameStream::FrameStream(CameraPtr camera, std::optional<std::uint64_t> count,
                         std::optional<double> timeout, std::uint32_t buffers)
    : camera_(std::move(camera)), remaining_(count), timeout_(timeout) {
  ParseTimeout(timeout_);  // a bad timeout fails here, before anything starts
  kda::CCamera& device = camera_->Require();
  RequireStartable(*camera_);
  if (!device.Acquisition()) StartAcquisition(camera_, buffers, false);
  generation_ = camera_->generation;
  ++camera_->iteratorHolds;
  holding_ = true;
}

void FrameStream::LetGo() {
  if (!holding_) return;
  holding_ = false;
  if (generation_ != camera_->generation) return;
  if (--camera_->iteratorHolds > 0 || camera_->startHold) return;
  StopAcquisition(camera_);
}

void FrameStream::End() {
  if (previous_) previous_->Release();
  previous_.reset();
  LetGo();
}

FramePtr FrameStream::Next() {
  if (previous_) previous_->Release();
  previous_.reset();
  camera_->Require();
  // Ended, counted out, or its acquisition stopped by stop() (or replaced by a newer one).
  if (!holding_ || (remaining_ && *remaining_ == 0) || generation_ != camera_->generation ||
      !camera_->Acquiring()) {
    End();
    throw py::stop_iteration();
  }
  // KeyboardInterrupt and kdga.Error leave the stream as it is: the loop may go on after them.
  const WaitLimit limit = ParseTimeout(timeout_);
  bool stopped = false;
  FramePtr frame = TakeFrame(camera_, limit, &stopped);
  if (stopped) {
    End();
    throw py::stop_iteration();
  }
  if (!frame) {
    End();
    RaiseTimeout("no frame came within " + Seconds(limit.seconds));
  }
  if (remaining_) --*remaining_;
  previous_ = frame;
  return frame;
}

}  // namespace kdga_python

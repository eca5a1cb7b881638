// The acquisition loop through the short path: one camera object, a waiting take, and frames
// that queue their buffer again when released.
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>

#include "BenchSettings.h"

namespace kdga = KdGenericDeviceAccess;

namespace kdga_bench {
namespace {

// Long enough never to end a wait in a run; the producer ends it when a frame comes.
constexpr std::uint64_t kWaitMs = 1000;

struct CameraLoop {
  std::unique_ptr<kdga::CCamera> camera;

  bool Open(int bufferCount) {
    kdga::CameraOptions options;
    options.producer = KDSIM_PRODUCER_PATH;
    camera = kdga::CCamera::Open(options);
    return camera && camera->StartAcquisition(static_cast<std::uint32_t>(bufferCount));
  }

  // The batches of the idle pace start and stop only the stream, as the other loops do.
  bool StartAcquisition() { return camera->DataStream()->StartAcquisition(); }
  bool StopAcquisition() { return camera->DataStream()->StopAcquisition(); }

  [[gnu::noinline]] bool TakeFrame() {
    const kdga::CFrame frame = camera->GetFrame(kWaitMs);
    if (!frame) return false;
    FrameRead read{frame->GetMemoryPointer(), frame->GetWidth(),   frame->GetHeight(),
                   frame->GetSizeFilled(),    frame->GetFrameID(), frame->GetTimeStamp(),
                   frame->IsIncomplete()};
    benchmark::DoNotOptimize(read);
    return true;  // the frame's release queues the buffer again
  }
};

void ShortPathLoop(benchmark::State& state, Pace pace) {
  const kdsim::Control sim(KDSIM_PRODUCER_PATH);
  PrepareProducer(sim);
  CameraLoop loop;
  if (loop.Open(static_cast<int>(state.range(0)))) {
    DriveLoop(state, sim, pace, loop);
  } else {
    state.SkipWithError("cannot start the acquisition through the camera");
  }
}

}  // namespace

const bool cameraRegistered = [] {
  RegisterLoop("acquisition/camera/free_running",
               [](benchmark::State& state) { ShortPathLoop(state, Pace::kFreeRunning); });
  RegisterLoop("acquisition/camera/idle_producer",
               [](benchmark::State& state) { ShortPathLoop(state, Pace::kIdleProducer); });
  return true;
}();

}  // namespace kdga_bench

// What both acquisition loops share: the producer set-up, the frames, and what the host reads
// of each frame.
#pragma once

#include <benchmark/benchmark.h>

#include <KdSimLoader.h>
#include <KdSimRegisters.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace kdga_bench {

// Tiny frames, so that filling them costs the producer next to nothing and the consumer's
// own cost shows.
constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kHeight = 4;
constexpr std::uint32_t kPayload = kWidth * kHeight;  // Mono8
// The host's buffer counts each loop runs with (the benchmark's argument): the cost per frame
// should not depend on it.
constexpr int kBufferCounts[] = {4, 16, 64, 256};

// A loop that found no frame for this long gives up instead of hanging the run.
constexpr auto kStallTimeout = std::chrono::seconds(5);

// How the producer delivers while the loop runs.
enum class Pace {
  // Free-running at the highest rate: the producer's thread fills buffers while the loop
  // takes them, so both contend for the producer (the loop as a host runs it).
  kFreeRunning,
  // Batches of one frame per buffer, acquired while the clock is stopped; the acquisition is
  // stopped again before the loop takes them, so no producer thread runs while the clock does
  // and the clock sees only the consumer's side, the library's own cost included.
  kIdleProducer,
};

// The default world with small frames at the highest rate (the producer waits for a buffer
// rather than losing frames).
inline void PrepareProducer(const kdsim::Control& sim) {
  sim.Reset();
  sim.SetCameraGeometry(kWidth, kHeight, KDSIM_PIXEL_MONO8);
  sim.SetFrameRate(0);
}

// What the host's loop reads of every frame before it queues the buffer again.
struct FrameRead {
  void* data;
  std::uint64_t width;
  std::uint64_t height;
  std::uint64_t sizeFilled;
  std::uint64_t frameID;
  std::uint64_t timeStamp;
  bool incomplete;
};

// Counts polls that found nothing; gives up after kStallTimeout without a frame.
class PollGuard {
 public:
  // False when the loop should stop: no frame for too long.
  bool EmptyPoll() {
    ++emptyPolls_;
    if ((emptyPolls_ & 0xFFFF) != 0) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFrame_ < kStallTimeout) return true;
    return false;
  }
  void Frame() { lastFrame_ = std::chrono::steady_clock::now(); }

  // Average empty polls per frame: near 0 means the consumer, not the producer, set the pace.
  void Report(benchmark::State& state) const {
    state.counters["empty_polls"] =
        benchmark::Counter(static_cast<double>(emptyPolls_), benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t emptyPolls_ = 0;
  std::chrono::steady_clock::time_point lastFrame_ = std::chrono::steady_clock::now();
};

// Registers one loop under `name` for every buffer count.
template <typename Function>
void RegisterLoop(const char* name, Function function) {
  auto* const bench = benchmark::RegisterBenchmark(name, function)->UseRealTime();
  for (const int count : kBufferCounts) bench->Arg(count);
}

// Runs one benchmark iteration per frame. The loop object offers TakeFrame() (consume one
// filled buffer: read it and queue it again; false when none was ready), StartAcquisition()
// and StopAcquisition(). The acquisition is running when DriveLoop is called.
template <typename Loop>
void DriveLoop(benchmark::State& state, const kdsim::Control& sim, Pace pace, Loop& loop) {
  const int buffers = static_cast<int>(state.range(0));
  PollGuard guard;
  int framesLeftInBatch = 0;
  if (pace == Pace::kIdleProducer) loop.StopAcquisition();
  for (auto _ : state) {
    if (pace == Pace::kIdleProducer && framesLeftInBatch == 0) {
      state.PauseTiming();
      loop.StartAcquisition();
      const auto deadline = std::chrono::steady_clock::now() + kStallTimeout;
      while (sim.StreamState().outputQueue < static_cast<std::uint64_t>(buffers) &&
             std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
      }
      loop.StopAcquisition();
      framesLeftInBatch = buffers;
      state.ResumeTiming();
    }
    bool took = loop.TakeFrame();
    while (!took && pace == Pace::kFreeRunning && guard.EmptyPoll()) took = loop.TakeFrame();
    if (!took) {
      state.SkipWithError("no frame arrived");
      break;
    }
    guard.Frame();
    --framesLeftInBatch;
  }
  guard.Report(state);
}

}  // namespace kdga_bench

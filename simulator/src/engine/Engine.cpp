#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "KdSimPattern.h"
#include "core/State.h"
#include "engine/CameraControl.h"
#include "engine/ChunkLayout.h"
#include "engine/DeviceEvents.h"
#include "entry/EventQueues.h"

namespace kdsim {
namespace {

using Clock = std::chrono::steady_clock;

// The frame rate's period, but never shorter than the exposure.
Clock::duration FramePeriod(const Camera& cam, const CameraFeatures& features) {
  const double rate = cam.frameRate > 0 ? 1.0 / cam.frameRate : 0.0;
  const double seconds = std::max(rate, features.exposureTime * 1e-6);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool ReadyToStart(const Stream& st, const Camera& cam) {
  if (!st.grabbing || !cam.armed || st.acquired >= st.numToAcquire) return false;
  if (cam.triggerMode) return cam.pendingTriggers > 0;
  // Free-running at the highest rate waits for a buffer instead of losing frames.
  return cam.frameRate > 0 || !st.input.empty();
}

std::uint64_t NowNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
          .count());
}

struct Geometry {
  std::uint32_t width, height, pixelFormat, offsetX, offsetY;
  FrameParts parts;
  double gain;  // dB, taken when the frame starts
};

struct FillGate {
  std::mutex mutex;
  std::condition_variable opened;
  bool paused = false;
  std::uint32_t waiting = 0;
};

// Never destroyed (an engine thread may still pass it while the producer unloads), and held
// in the library's own storage rather than the heap, so unloading leaves nothing behind.
FillGate& Gate() {
  alignas(FillGate) static unsigned char storage[sizeof(FillGate)];
  static FillGate* const gate = new (storage) FillGate;
  return *gate;
}

void PassGate() {
  FillGate& gate = Gate();
  std::unique_lock<std::mutex> lock(gate.mutex);
  if (!gate.paused) return;
  ++gate.waiting;
  gate.opened.wait(lock, [&] { return !gate.paused; });
  --gate.waiting;
}

// How much of the buffer the frame's image fills, whether it is incomplete and whether its
// chunks follow the image (mutex held). Chunks come only with a whole payload.
// Bytes of the frame's image: every part of a multi-part frame, else the one image.
std::uint64_t ImageBytes(const Geometry& g) {
  return g.parts.count ? g.parts.TotalSize() : ImageSize(g.width, g.height, g.pixelFormat);
}

struct FrameExtent {
  std::size_t filled;
  bool incomplete;
  bool withChunks;
};

FrameExtent Extent(Camera& cam, const Buffer& b, const Geometry& g, const ChunkSettings& chunks) {
  const std::uint64_t image = ImageBytes(g);
  const std::uint64_t payload = image + chunks.Bytes();
  FrameExtent extent{static_cast<std::size_t>(std::min<std::uint64_t>(b.size, image)),
                     b.size < payload, chunks.active && b.size >= payload};
  if (cam.forceIncomplete) {
    cam.forceIncomplete = false;
    extent.incomplete = true;
    extent.withChunks = false;
    extent.filled /= 2;
  }
  return extent;
}

// Writes the pattern with the state mutex released, so that port reads and other calls do not
// wait for it. Returns with the mutex held again.
void FillUnlocked(EngineToken& token, std::unique_lock<std::mutex>& lock, Buffer& b,
                  std::size_t filled, std::uint64_t frameId, const Geometry& g) {
  std::unique_lock<std::mutex> fill(token.fillMutex);
  lock.unlock();
  PassGate();
  if (g.parts.count == 0) {
    token.pattern.Fill(b.memory.get(), filled, frameId, g.width, g.height, g.pixelFormat);
    ApplyGain(b.memory.get(), filled, g.pixelFormat, g.gain);
  } else {
    // Each part is its own plane with its own pattern, as far as the filled bytes reach.
    for (std::uint32_t k = 0; k < g.parts.count; ++k) {
      const FramePart& part = g.parts.parts[k];
      if (part.offset >= filled) break;
      const std::size_t size = std::min(part.size, filled - part.offset);
      token.partPatterns[k].Fill(b.memory.get() + part.offset, size, frameId, g.width, g.height,
                                 part.pixelFormat);
      ApplyGain(b.memory.get() + part.offset, size, part.pixelFormat, g.gain);
    }
  }
  fill.unlock();  // before the state mutex: StopEngine takes the two in that order
  lock.lock();
}

// What the chunks of a frame report; taken when the frame starts.
struct FrameChunks {
  ChunkSettings settings;
  double exposureTime;
};

void Deliver(Stream& st, Buffer& b, std::uint64_t frameId, const Geometry& g,
             const FrameExtent& extent, const FrameChunks& chunks) {
  b.frame = FrameInfo{g.width, g.height,         g.pixelFormat,     extent.filled,
                      frameId, NowNanoseconds(), extent.incomplete, true};
  b.frame.offsetX = g.offsetX;
  b.frame.offsetY = g.offsetY;
  b.frame.parts = g.parts;
  if (extent.withChunks) {
    const std::uint64_t image = ImageBytes(g);
    WriteChunks(b.memory.get(), image, chunks.settings,
                ChunkValues{b.frame.timestamp, chunks.exposureTime, frameId}, b.frame);
    b.frame.sizeFilled = static_cast<std::size_t>(image + chunks.settings.Bytes());
  }
  SendExposureEnd(st, b.frame);  // the exposure ended before the frame is read out
  st.filling = nullptr;
  b.place = Place::Output;
  st.output.push_back(&b);
  ++st.delivered;
  ++st.acquired;
  NewBufferDelivered(st);
}

void RunFrames(const std::shared_ptr<EngineToken>& token) {
  std::unique_lock<std::mutex> lock(StateMutex());
  Clock::time_point nextStart = Clock::now();
  while (!token->stop) {
    Stream& st = *token->stream;
    Camera& cam = st.device->model->camera;
    if (!ReadyToStart(st, cam)) {
      EngineWake().wait(lock);
      nextStart = Clock::now();
      continue;
    }
    const Clock::duration period = FramePeriod(cam, st.device->model->features);
    const bool paced = !cam.triggerMode && period > Clock::duration::zero();
    const Clock::time_point now = Clock::now();
    if (paced && now < nextStart) {
      EngineWake().wait_until(lock, nextStart);
      continue;  // conditions may have changed meanwhile
    }

    // Start a frame.
    const Clock::time_point start = paced ? nextStart : now;
    nextStart = start + period;
    ++st.started;
    const std::uint64_t frameId = st.nextFrameId++;
    if (cam.triggerMode) --cam.pendingTriggers;
    CountAcquisitionFrame(*st.device->model);
    if (st.input.empty()) {
      ++st.underrun;
      continue;
    }
    Buffer* b = st.input.front();
    st.input.pop_front();
    b->place = Place::Filling;
    st.filling = b;
    const Geometry geometry{cam.width,
                            cam.height,
                            cam.pixelFormat,
                            cam.offsetX,
                            cam.offsetY,
                            cam.Parts(),
                            st.device->model->features.gain};
    const FrameChunks chunks{cam.chunks, st.device->model->features.exposureTime};

    // The frame's exposure and readout hold the buffer for one period.
    const Clock::time_point end = start + period;
    while (!token->stop && Clock::now() < end) EngineWake().wait_until(lock, end);
    if (token->stop) return;  // the stopper put the buffer back
    const FrameExtent extent = Extent(cam, *b, geometry, chunks.settings);
    FillUnlocked(*token, lock, *b, extent.filled, frameId, geometry);
    if (token->stop) return;
    Deliver(st, *b, frameId, geometry, extent, chunks);
    if (!paced) nextStart = Clock::now();
  }
}

void EngineLoop(std::shared_ptr<EngineToken> token) {
  try {
    RunFrames(token);
  } catch (...) {
    // Nothing may escape a thread; the stream then simply delivers no more frames.
  }
}

}  // namespace

void StartEngine(Stream& stream) {
  auto token = std::make_shared<EngineToken>();
  token->stream = &stream;
  stream.engineThread = std::thread(EngineLoop, token);
  stream.engine = std::move(token);
}

void PauseFills(bool paused) {
  FillGate& gate = Gate();
  {
    const std::lock_guard<std::mutex> lock(gate.mutex);
    gate.paused = paused;
  }
  gate.opened.notify_all();
}

std::uint32_t PausedFills() {
  FillGate& gate = Gate();
  const std::lock_guard<std::mutex> lock(gate.mutex);
  return gate.waiting;
}

void StopEngine(Stream& stream) {
  if (stream.engine) {
    stream.engine->stop = true;
    // A fill in progress ends before the buffer goes back to the pool (or is freed).
    const std::lock_guard<std::mutex> fill(stream.engine->fillMutex);
    stream.engine.reset();
  }
  if (stream.engineThread.joinable()) Sim().pendingJoins.push_back(std::move(stream.engineThread));
  if (stream.filling != nullptr) {
    stream.filling->place = Place::Input;
    stream.input.push_front(stream.filling);
    stream.filling = nullptr;
  }
  EngineWake().notify_all();
}

}  // namespace kdsim

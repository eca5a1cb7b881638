// The acquisition engine: one thread per grabbing stream that starts frames, fills buffers from
// the input pool with the test pattern and moves them to the output queue.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/Modules.h"
#include "engine/PatternFill.h"

namespace kdsim {

// Shared by the stream and its thread; the thread never touches the stream once `stop` is set
// (which happens under the state mutex, before the stream can go away).
struct EngineToken {
  bool stop = false;
  Stream* stream = nullptr;
  // Held by the thread while it fills a buffer without the state mutex; StopEngine takes it
  // (mutex held) so that no fill runs on once the buffer is back in the pool or freed.
  std::mutex fillMutex;
  PatternFill pattern;          // the thread's own
  PatternFill partPatterns[3];  // one per part of a multi-part frame, each keeping its ramp
};

// Test control: while paused, a fill waits at its start (without the state mutex).
void PauseFills(bool paused);
// Fills waiting at the paused gate.
std::uint32_t PausedFills();

// Mutex held. Starts the stream's thread.
void StartEngine(Stream& stream);
// Mutex held. Tells the thread to stop (it is joined later, see JoinStoppedEngines) and puts
// the buffer being filled back at the front of the input pool.
void StopEngine(Stream& stream);

}  // namespace kdsim

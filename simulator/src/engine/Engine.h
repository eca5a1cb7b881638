// The acquisition engine: one thread per grabbing stream that starts frames, fills buffers from
// the input pool with the test pattern and moves them to the output queue.
#pragma once

#include "core/Modules.h"

namespace kdsim {

// Shared by the stream and its thread; the thread never touches the stream once `stop` is set
// (which happens under the state mutex, before the stream can go away).
struct EngineToken {
  bool stop = false;
  Stream* stream = nullptr;
};

// Mutex held. Starts the stream's thread.
void StartEngine(Stream& stream);
// Mutex held. Tells the thread to stop (it is joined later, see JoinStoppedEngines) and puts
// the buffer being filled back at the front of the input pool.
void StopEngine(Stream& stream);

}  // namespace kdsim

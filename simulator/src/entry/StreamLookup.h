// Handle checks shared by the data stream and buffer entry points.
#pragma once

#include "core/Call.h"

namespace kdsim {

// The buffer when it was announced on this stream and not revoked.
inline Buffer* FindStreamBuffer(State& s, const Stream& stream, void* handle) {
  Buffer* b = FindModule<Buffer>(s, handle);
  return b != nullptr && b->stream == &stream ? b : nullptr;
}

}  // namespace kdsim

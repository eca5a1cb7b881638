// Device events the camera sends while it acquires (see KdSimRegisters.h for their data).
#pragma once

#include "core/Modules.h"

namespace kdsim {

// Queues the exposure-end event of a frame on its device's remote port, when that event is
// notified and registered (state mutex held).
void SendExposureEnd(Stream& stream, const FrameInfo& frame);

}  // namespace kdsim

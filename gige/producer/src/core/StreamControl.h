// A device's data stream: opening it on the device's interface, starting the receiver with the
// stream channel pointed at it, stopping and closing with every thread joined.
#pragma once

#include <memory>

#include <GenTL/GenTL.h>
#include "core/Modules.h"

namespace kdgige {

GenTL::GC_ERROR OpenStream(Device& device, std::shared_ptr<Stream>& stream);
GenTL::GC_ERROR StartStream(Stream& stream);
GenTL::GC_ERROR StopStream(Stream& stream);
void CloseStream(Stream& stream);
// The payload size as the device's description gives it; 0 when it cannot be read.
std::uint64_t PayloadSize(Stream& stream);

constexpr char kStreamId[] = "Stream0";

}  // namespace kdgige

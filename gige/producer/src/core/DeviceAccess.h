// Opening and closing a device: the control channel on the device's interface, the access mode
// through the control channel privilege register, the heartbeat that keeps control.
#pragma once

#include <memory>
#include <string>

#include <GenTL/GenTL.h>
#include "core/Modules.h"

namespace kdgige {

GenTL::GC_ERROR OpenDevice(Interface& interface, const FoundDevice& found, const std::string& id,
                           std::int32_t access, std::shared_ptr<Device>& device);
void CloseDevice(Device& device);
// The access status IFGetDeviceInfo reports: what this process holds, else what the device's
// privilege register says of others.
std::int32_t AccessStatus(Interface& interface, const FoundDevice& found, const std::string& id);
// The ID under which a found device is listed.
std::string DeviceId(const FoundDevice& found);

}  // namespace kdgige

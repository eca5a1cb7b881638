#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

#include "Report.h"

namespace kdga {

// "read/write", "busy", ... for a GenTL device access status.
std::string AccessStatusName(std::int32_t status);

// The information texts and counters each module reports, in the order they are shown.
std::vector<Field> SystemFields(KdGenericDeviceAccess::CSystem& system);
std::vector<Field> InterfaceFields(KdGenericDeviceAccess::CInterface& interface);
std::vector<Field> DeviceFields(KdGenericDeviceAccess::CDevice& device);
std::vector<Field> StreamFields(KdGenericDeviceAccess::CDataStream& stream);

}  // namespace kdga

// The remote device's register map: the camera registers of KdSimControl.h over the device's
// camera, settings and identity, the device's scratch memory, and the camera description.
#pragma once

#include "core/World.h"
#include "ports/RegisterMap.h"

namespace kdsim {

void InstallRemoteRegisters(RegisterMap& map, DeviceModel& device);

}  // namespace kdsim

// The remote device's register map: the camera registers of KdSimControl.h over the device's
// camera and identity, plus the device's scratch memory.
#pragma once

#include "core/World.h"
#include "ports/RegisterMap.h"

namespace kdsim {

void InstallRemoteRegisters(RegisterMap& map, DeviceModel& device);

}  // namespace kdsim

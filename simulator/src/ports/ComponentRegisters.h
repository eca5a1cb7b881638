// The remote device's component registers (ComponentSelector / ComponentEnable), which decide
// the parts of the camera's frames.
#pragma once

#include "core/World.h"
#include "ports/RegisterMap.h"

namespace kdsim {

void InstallComponentRegisters(RegisterMap& map, DeviceModel& device);

}  // namespace kdsim

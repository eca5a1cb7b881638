// The feature registers and the description of the TL, interface, device and stream ports
// (layout in KdSimControl.h). Each reads the module it is installed on, which owns the map.
#pragma once

#include "core/Modules.h"

namespace kdsim {

void InstallSystemRegisters(System& system);
void InstallInterfaceRegisters(Interface& iface);
void InstallDeviceRegisters(Device& device);
void InstallStreamRegisters(Stream& stream);

}  // namespace kdsim

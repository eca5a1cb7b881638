// What a module's Close does for the children still open under it: the producer frees them
// with their parent, so they are released first, in the GenTL order, and then marked so that
// none of them reaches the producer again.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

// Stops the stream's acquisition if it runs, discards its queues, revokes its announced
// buffers, unregisters its events and closes it. Each failed step is reported under `context`
// and the release goes on.
void CloseStreamsForDevice(const DataStreamList& streams, std::string_view context);
// Closes each open device of the interface as CDevice::Close does.
void CloseDevicesForInterface(const DeviceList& devices);
// Closes each open interface of the system as CInterface::Close does.
void CloseInterfacesForSystem(const InterfaceList& interfaces);

}  // namespace KdGenericDeviceAccess::detail

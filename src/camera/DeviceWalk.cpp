#include "camera/DeviceWalk.h"

#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "KdGenericDeviceAccess/System.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// Walks one producer's interfaces; true when the visitor is done.
bool WalkSystem(WalkedDevice& found, std::uint64_t timeoutMs,
                const std::function<bool(WalkedDevice&)>& visit) {
  found.system->UpdateInterfaces(timeoutMs);
  const auto interfaces = found.system->Interfaces();
  if (!interfaces) return false;
  for (const auto& interface : *interfaces) {
    if (!interface->Open()) continue;
    found.interface = interface;
    bool done = false;
    if (interface->UpdateDevices(timeoutMs)) {
      for (const auto& device : interface->Devices()) {
        found.device = device;
        if ((done = visit(found))) break;
      }
    }
    if (done && found.keepOpen) return true;
    interface->Close();
    if (done) return true;
  }
  return false;
}

}  // namespace

void WalkDevices(const std::vector<std::string>& producers, std::uint64_t timeoutMs,
                 const std::function<bool(WalkedDevice&)>& visit) {
  for (const auto& producer : producers) {
    WalkedDevice found;
    found.producer = producer;
    found.system = std::make_shared<CSystem>(producer);
    if (!found.system->Open()) continue;
    const bool done = WalkSystem(found, timeoutMs, visit);
    if (!(done && found.keepOpen)) found.system->Close();
    if (done) return;
  }
}

DeviceDescription Describe(WalkedDevice& found) {
  CDevice& device = *found.device;
  return {device.GetID(),
          device.GetVendor().value_or(""),
          device.GetModel().value_or(""),
          device.GetSerialNumber().value_or(""),
          device.GetUserDefinedName().value_or(""),
          found.producer,
          found.interface->GetID()};
}

}  // namespace KdGenericDeviceAccess::detail

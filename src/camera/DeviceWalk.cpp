#include "camera/DeviceWalk.h"

#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"

namespace KdGenericDeviceAccess::detail {

void WalkDevices(const std::vector<std::string>& producers, std::uint64_t timeoutMs,
                 const std::function<bool(WalkedDevice&)>& visit,
                 std::vector<std::string>& unopened) {
  for (const auto& producer : producers) {
    WalkedDevice found;
    found.producer = producer;
    found.shared = SharedProducer::Acquire(producer);
    if (!found.shared) {
      unopened.push_back(producer);
      continue;
    }
    const bool done = found.shared->Walk(
        timeoutMs,
        [&](const std::shared_ptr<CInterface>& interface, const std::shared_ptr<CDevice>& device) {
          found.interface = interface;
          found.device = device;
          return visit(found);
        },
        unopened);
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

#include "core/World.h"

#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Modules.h"

namespace kdsim {

bool DeviceModel::AnyStreamGrabbing() const {
  return std::any_of(openStreams.begin(), openStreams.end(),
                     [](const Stream* s) { return s->grabbing; });
}

InterfaceModel* World::FindInterface(std::string_view id) const {
  for (const auto& i : interfaces)
    if (i->id == id) return i.get();
  return nullptr;
}

std::shared_ptr<DeviceModel> World::FindDevice(std::string_view selector) const {
  std::string_view ifaceId;
  std::string_view devId = selector;
  if (const auto slash = selector.find('/'); slash != std::string_view::npos) {
    ifaceId = selector.substr(0, slash);
    devId = selector.substr(slash + 1);
  }
  for (const auto& i : interfaces) {
    if (!ifaceId.empty() && i->id != ifaceId) continue;
    for (const auto& d : i->devices)
      if (d->id == devId) return d;
  }
  return nullptr;
}

std::vector<std::shared_ptr<DeviceModel>> World::SelectDevices(const char* selector) const {
  std::vector<std::shared_ptr<DeviceModel>> out;
  if (selector == nullptr) {
    for (const auto& i : interfaces) out.insert(out.end(), i->devices.begin(), i->devices.end());
  } else if (auto d = FindDevice(selector)) {
    out.push_back(std::move(d));
  }
  return out;
}

std::shared_ptr<DeviceModel> NewDeviceModel(const std::string& id) {
  auto d = std::make_shared<DeviceModel>();
  d->id = id;
  d->texts = {
      {GenTL::DEVICE_INFO_VENDOR, "KdSim"},       {GenTL::DEVICE_INFO_MODEL, "SimCam"},
      {GenTL::DEVICE_INFO_TLTYPE, "Custom"},      {GenTL::DEVICE_INFO_DISPLAYNAME, id + " (KdSim)"},
      {GenTL::DEVICE_INFO_USER_DEFINED_NAME, ""}, {GenTL::DEVICE_INFO_SERIAL_NUMBER, "SN-" + id},
      {GenTL::DEVICE_INFO_VERSION, "1.0"},
  };
  d->accessStatus = GenTL::DEVICE_ACCESS_STATUS_READWRITE;
  d->streamIds = {"SimStream0"};
  d->remoteScratch.assign(KDSIM_REMOTE_SCRATCH_SIZE, 0);
  return d;
}

World DefaultWorld(const std::string& producerPath) {
  World w;
  w.infoTexts = {
      {GenTL::TL_INFO_ID, "KdSimTL"},          {GenTL::TL_INFO_VENDOR, "KdSim"},
      {GenTL::TL_INFO_MODEL, "KdSimProducer"}, {GenTL::TL_INFO_VERSION, "1.5"},
      {GenTL::TL_INFO_TLTYPE, "Custom"},       {GenTL::TL_INFO_NAME, "KdSimProducer.cti"},
      {GenTL::TL_INFO_PATHNAME, producerPath}, {GenTL::TL_INFO_DISPLAYNAME, "KdSim Producer"},
  };
  auto iface = std::make_shared<InterfaceModel>();
  iface->id = "SimIF0";
  iface->displayName = "Simulated Interface 0";
  iface->tlType = "Custom";
  iface->devices = {NewDeviceModel("SimDev0"), NewDeviceModel("SimDev1")};
  w.interfaces.push_back(std::move(iface));
  return w;
}

std::vector<std::string> InterfaceIds(const World& world) {
  std::vector<std::string> ids;
  for (const auto& i : world.interfaces) ids.push_back(i->id);
  return ids;
}

std::vector<std::string> DeviceIds(const InterfaceModel& iface) {
  std::vector<std::string> ids;
  for (const auto& d : iface.devices) ids.push_back(d->id);
  return ids;
}

}  // namespace kdsim

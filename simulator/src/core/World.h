// The configured world the producer simulates: TL texts, interfaces, devices and their cameras.
// Control calls edit it; the modules opened by the host refer to its models.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "ports/CameraFeatures.h"
#include "ports/PortUrlChoice.h"

namespace kdsim {

struct Device;
struct Stream;

struct DeviceModel {
  std::string id;
  std::map<std::int32_t, std::string> texts;  // IFGetDeviceInfo commands 1-4, 6-8
  std::int32_t accessStatus = 1;              // DEVICE_ACCESS_STATUS_READWRITE
  std::vector<std::string> streamIds;
  Camera camera;
  CameraFeatures features;                  // settings only the remote device's features use
  std::vector<std::uint8_t> remoteScratch;  // survives closing the device, like camera memory

  // Run-time links, maintained by the modules.
  std::vector<Device*> openHandles;
  std::vector<Stream*> openStreams;

  bool AnyStreamGrabbing() const;
};

struct InterfaceModel {
  std::string id;
  std::string displayName;
  std::string tlType;
  std::vector<std::shared_ptr<DeviceModel>> devices;
};

struct World {
  std::map<std::int32_t, std::string> infoTexts;  // GCGetInfo commands 0-7
  std::uint32_t versionMajor = 1;
  std::uint32_t versionMinor = 5;
  std::vector<std::shared_ptr<InterfaceModel>> interfaces;
  PortUrlChoices portUrls;   // description URL form per kind of module
  std::uint32_t quirks = 0;  // bit per KDSIM_QUIRK_...

  bool Quirk(int quirk) const noexcept { return (quirks >> quirk) & 1u; }

  InterfaceModel* FindInterface(std::string_view id) const;
  // "interfaceId/deviceId", or "deviceId" alone (first match in list order).
  std::shared_ptr<DeviceModel> FindDevice(std::string_view selector) const;
  // Every device when the selector is null, else the one it names (none when unknown).
  std::vector<std::shared_ptr<DeviceModel>> SelectDevices(const char* selector) const;
};

World DefaultWorld(const std::string& producerPath);
std::shared_ptr<DeviceModel> NewDeviceModel(const std::string& id);
std::vector<std::string> InterfaceIds(const World& world);
std::vector<std::string> DeviceIds(const InterfaceModel& iface);

}  // namespace kdsim

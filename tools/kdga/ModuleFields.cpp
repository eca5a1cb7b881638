#include "ModuleFields.h"

#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

namespace kda = KdGenericDeviceAccess;

namespace kdga {

std::string AccessStatusName(std::int32_t status) {
  static const char* const names[] = {"unknown", "read/write",      "read-only",     "no access",
                                      "busy",    "open read/write", "open read-only"};
  if (status >= 0 && status < static_cast<std::int32_t>(std::size(names))) return names[status];
  return "status " + std::to_string(status);
}

std::vector<Field> SystemFields(kda::CSystem& system) {
  return {
      {"id", "ID", FromText(system.GetID())},
      {"displayName", "display name", FromText(system.GetDisplayName())},
      {"vendor", "vendor", FromText(system.GetVendor())},
      {"model", "model", FromText(system.GetModel())},
      {"version", "version", FromText(system.GetVersion())},
      {"tlType", "transport type", FromText(system.GetTLType())},
      {"path", "path", FromText(system.GetPath())},
      {"genTLVersion", "GenTL version",
       std::to_string(system.GetMajorTLVersion()) + "." +
           std::to_string(system.GetMinorTLVersion())},
  };
}

std::vector<Field> InterfaceFields(kda::CInterface& interface) {
  return {
      {"id", "ID", interface.GetID()},
      {"displayName", "display name", FromText(interface.GetDisplayName())},
      {"tlType", "transport type", FromText(interface.GetTLType())},
  };
}

std::vector<Field> DeviceFields(kda::CDevice& device) {
  return {
      {"id", "ID", device.GetID()},
      {"displayName", "display name", FromText(device.GetDisplayName())},
      {"vendor", "vendor", FromText(device.GetVendor())},
      {"model", "model", FromText(device.GetModel())},
      {"serialNumber", "serial number", FromText(device.GetSerialNumber())},
      {"version", "version", FromText(device.GetVersion())},
      {"userDefinedName", "user-defined name", FromText(device.GetUserDefinedName())},
      {"tlType", "transport type", FromText(device.GetTLType())},
      {"accessStatus", "access status", AccessStatusName(device.GetAccessStatus())},
  };
}

std::vector<Field> StreamFields(kda::CDataStream& stream) {
  return {
      {"id", "ID", stream.GetID()},
      {"tlType", "transport type", FromText(stream.GetTLType())},
      {"payloadSize", "payload size", stream.GetPayloadSize()},
      {"definesPayloadSize", "defines payload size", stream.GetDefinesPayloadSize()},
      {"minimumBufferCount", "minimum buffers", stream.GetMinimumBufferCount()},
      {"announcedBuffers", "announced buffers", stream.GetAnnouncedBuffers()},
      {"queuedBuffers", "queued buffers", stream.GetQueuedBuffers()},
      {"awaitingDeliveryBuffers", "awaiting delivery", stream.GetAwaitingDeliveryBuffers()},
      {"deliveredBuffers", "delivered buffers", stream.GetDeliveredBuffers()},
      {"startedFrames", "started frames", stream.GetStartedFrames()},
      {"lostFrames", "lost frames", stream.GetLostFrames()},
      {"isGrabbing", "grabbing", stream.GetIsGrabbing()},
  };
}

}  // namespace kdga

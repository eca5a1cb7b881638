// kdga list: the tree of interfaces and devices.
#include <iostream>

#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Interface.h>

#include "Commands.h"
#include "Json.h"
#include "ModuleFields.h"
#include "Report.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

// The listing of one device: everything but the ID, which heads its line.
std::vector<Field> DeviceSummary(kda::CDevice& device) {
  return {
      {"displayName", "name", FromText(device.GetDisplayName())},
      {"vendor", "vendor", FromText(device.GetVendor())},
      {"model", "model", FromText(device.GetModel())},
      {"serialNumber", "serial", FromText(device.GetSerialNumber())},
      {"tlType", "type", FromText(device.GetTLType())},
      {"accessStatus", "access", AccessStatusName(device.GetAccessStatus())},
  };
}

struct InterfaceListing {
  std::shared_ptr<kda::CInterface> interface;
  bool opened;
};

void PrintTree(const Session& session, const std::vector<InterfaceListing>& listing) {
  std::cout << "producer " << session.ProducerPath() << '\n';
  if (listing.empty()) std::cout << "  (no interface)\n";
  for (const auto& [interface, opened] : listing) {
    std::cout << "  interface " << interface->GetID() << "  "
              << FieldText(FromText(interface->GetDisplayName())) << "  ["
              << FieldText(FromText(interface->GetTLType())) << "]\n";
    if (!opened) {
      std::cout << "    (cannot open the interface)\n";
      continue;
    }
    if (interface->Devices().empty()) std::cout << "    (no device)\n";
    for (const auto& device : interface->Devices()) {
      std::cout << "    device " << device->GetID() << '\n';
      for (const auto& field : DeviceSummary(*device)) {
        std::cout << "      " << field.label << std::string(8 - field.label.size(), ' ')
                  << FieldText(field.value) << '\n';
      }
    }
  }
}

void WriteTreeJson(const Session& session, const std::vector<InterfaceListing>& listing) {
  JsonWriter json(std::cout);
  json.BeginObject().Member("producer", session.ProducerPath());
  json.Key("interfaces").BeginArray();
  for (const auto& [interface, opened] : listing) {
    json.BeginObject();
    WriteFieldMembers(json, InterfaceFields(*interface));
    json.Member("opened", opened);
    json.Key("devices").BeginArray();
    for (const auto& device : interface->Devices()) {
      json.BeginObject().Member("id", device->GetID());
      WriteFieldMembers(json, DeviceSummary(*device));
      json.EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray().EndObject();
}

}  // namespace

int RunList(const CommonOptions& common, bool json) {
  auto session = OpenSession(common);
  std::vector<InterfaceListing> listing;
  for (const auto& interface : session->Interfaces()) {
    listing.push_back({interface, session->OpenInterface(interface)});
  }
  json ? WriteTreeJson(*session, listing) : PrintTree(*session, listing);
  return kExitOk;
}

}  // namespace kdga

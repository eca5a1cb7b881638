// kdga info: the information texts and counters of the modules down to the stream: those of
// the chosen device, or with --all of every interface, device and stream.
#include <iostream>

#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

#include "Commands.h"
#include "Json.h"
#include "ModuleFields.h"
#include "Report.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

// What info read of one module and of the modules below it.
struct ModuleReport {
  std::vector<Field> fields;
  std::string childrenKey;  // JSON member of the children: "devices", "streams"
  std::vector<ModuleReport> children;
};

// Everything read so far; printed also when a later step fails.
struct InfoReport {
  std::vector<Field> system;
  std::vector<ModuleReport> interfaces;
  std::vector<Section> sections;  // the text form, in the order read
  bool all = false;               // titles then carry the module's ID, as there are several
};

void AddSection(InfoReport& report, const std::string& key, const std::string& title,
                const std::string& id, const std::vector<Field>& fields) {
  report.sections.push_back({key, report.all && !id.empty() ? title + " " + id : title, fields});
}

// Reads the device before opening it, so that its access status is not our own open's.
void ReadDevice(Session& session, InfoReport& report, const std::shared_ptr<kda::CDevice>& device,
                ModuleReport& into, bool allStreams) {
  into = {DeviceFields(*device), "streams", {}};
  AddSection(report, "device", "device", device->GetID(), into.fields);
  session.OpenDevice(device, DeviceUse::Inspect);
  for (const auto& stream : device->Datastreams()) {
    session.OpenStream(stream);
    into.children.push_back({StreamFields(*stream), {}, {}});
    AddSection(report, "stream", "data stream", stream->GetID(), into.children.back().fields);
    if (!allStreams) break;
  }
}

ModuleReport& AddInterface(InfoReport& report, kda::CInterface& interface) {
  report.interfaces.push_back({InterfaceFields(interface), "devices", {}});
  AddSection(report, "interface", "interface", interface.GetID(), report.interfaces.back().fields);
  return report.interfaces.back();
}

// The chosen device (or the first), its interface and its first stream.
void ReadChosen(Session& session, const CommonOptions& common, InfoReport& report) {
  if (!common.device) {
    // Without devices there is still a system and its interfaces to show.
    auto interfaces = session.Interfaces();
    bool anyDevice = false;
    for (const auto& interface : interfaces) {
      anyDevice = anyDevice || (session.OpenInterface(interface) && !interface->Devices().empty());
    }
    if (!anyDevice) {
      if (!interfaces.empty()) AddInterface(report, *interfaces.front());
      AddSection(report, "device", "device", "", {{"id", "ID", {}}});
      return;
    }
  }
  DeviceChoice choice = session.FindDevice(common.device);
  ModuleReport& interface = AddInterface(report, *choice.interface);
  interface.children.emplace_back();
  ReadDevice(session, report, choice.device, interface.children.back(), false);
}

void ReadAll(Session& session, InfoReport& report) {
  for (const auto& interface : session.Interfaces()) {
    ModuleReport& reported = AddInterface(report, *interface);
    if (!session.OpenInterface(interface)) {
      throw ToolError("cannot open the interface '" + interface->GetID() + "'" + kLogHint);
    }
    for (const auto& device : interface->Devices()) {
      reported.children.emplace_back();
      ReadDevice(session, report, device, reported.children.back(), true);
    }
  }
}

void WriteModules(JsonWriter& json, const std::vector<ModuleReport>& modules) {
  json.BeginArray();
  for (const auto& module : modules) {
    json.BeginObject();
    WriteFieldMembers(json, module.fields);
    if (!module.childrenKey.empty()) {
      json.Key(module.childrenKey);
      WriteModules(json, module.children);
    }
    json.EndObject();
  }
  json.EndArray();
}

// One object per module of the chosen path: system, interface, device, stream.
void WriteChosenJson(JsonWriter& json, const InfoReport& report) {
  for (const auto& section : report.sections) {
    json.Key(section.key).BeginObject();
    WriteFieldMembers(json, section.fields);
    json.EndObject();
  }
}

void Print(const Session& session, const InfoReport& report, bool json, bool all) {
  if (json) {
    JsonWriter writer(std::cout);
    writer.BeginObject().Member("producer", session.ProducerPath());
    if (all) {
      writer.Key("system").BeginObject();
      WriteFieldMembers(writer, report.system);
      writer.EndObject().Key("interfaces");
      WriteModules(writer, report.interfaces);
    } else {
      WriteChosenJson(writer, report);
    }
    writer.EndObject();
  } else {
    PrintSections(std::cout, report.sections);
  }
}

}  // namespace

int RunInfo(const CommonOptions& common, const InfoOptions& options) {
  auto session = OpenSession(common);
  InfoReport report;
  report.all = options.all;
  report.system = SystemFields(*session->System());
  AddSection(report, "system", "system", "", report.system);
  try {
    options.all ? ReadAll(*session, report) : ReadChosen(*session, common, report);
  } catch (const ToolError&) {
    Print(*session, report, options.json, options.all);
    throw;
  }
  Print(*session, report, options.json, options.all);
  return kExitOk;
}

}  // namespace kdga

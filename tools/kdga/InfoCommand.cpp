// kdga info: the information texts and counters of every module down to the stream.
#include <iostream>

#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

#include "Commands.h"
#include "Json.h"
#include "ModuleFields.h"
#include "Report.h"
#include "ToolError.h"

namespace kdga {

int RunInfo(const CommonOptions& common, bool json) {
  auto session = OpenSession(common);
  DeviceChoice choice = session->FindDevice(common.device);
  // Read before opening, so that the access status is the device's, not our own open's.
  std::vector<Section> sections{
      {"system", "system", SystemFields(*session->System())},
      {"interface", "interface", InterfaceFields(*choice.interface)},
      {"device", "device", DeviceFields(*choice.device)},
  };
  session->OpenDevice(choice.device, DeviceUse::Inspect);
  if (!choice.device->Datastreams().empty()) {
    auto stream = session->OpenFirstStream(choice.device);
    sections.push_back({"stream", "data stream", StreamFields(*stream)});
  }

  if (json) {
    JsonWriter writer(std::cout);
    writer.BeginObject().Member("producer", session->ProducerPath());
    WriteSectionMembers(writer, sections);
    writer.EndObject();
  } else {
    PrintSections(std::cout, sections);
  }
  return kExitOk;
}

}  // namespace kdga

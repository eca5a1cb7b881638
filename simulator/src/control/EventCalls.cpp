// Control calls for events: which types modules support, and pushing events onto
// registrations.
#include <cstring>
#include <string_view>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "core/Traverse.h"
#include "entry/EventQueues.h"

using namespace GenTL;
using namespace kdsim;

namespace {

std::vector<Module*> EventTargets(State& s, std::int32_t kind, const char* id) {
  std::vector<Module*> targets;
  const std::string_view sel = id != nullptr ? id : "";
  switch (kind) {
    case KDSIM_MODULE_SYSTEM:
      if (s.system) targets.push_back(s.system.get());
      break;
    case KDSIM_MODULE_INTERFACE:
      if (s.system)
        for (const auto& i : s.system->interfaces)
          if (i->model->id == sel) targets.push_back(i.get());
      break;
    case KDSIM_MODULE_DEVICE:
    case KDSIM_MODULE_REMOTE_DEVICE:
      ForEachOpenDevice(s, [&](Device& d) {
        if (!DeviceMatches(d, sel)) return;
        targets.push_back(kind == KDSIM_MODULE_DEVICE ? static_cast<Module*>(&d)
                                                      : static_cast<Module*>(d.port.get()));
      });
      break;
    case KDSIM_MODULE_STREAM:
    case KDSIM_MODULE_BUFFER:
      if (Stream* st = FindOpenStream(s, id)) {
        if (kind == KDSIM_MODULE_STREAM) {
          targets.push_back(st);
        } else {
          for (const auto& b : st->announced) targets.push_back(b.get());
        }
      }
      break;
    default:
      break;
  }
  return targets;
}

}  // namespace

KDSIM_EXPORT int32_t KdSimSetEventSupport(int32_t moduleKind, int32_t eventType,
                                          uint8_t supported) {
  return RunControl([&](State& s) -> std::int32_t {
    if (moduleKind < KDSIM_MODULE_SYSTEM || moduleKind > KDSIM_MODULE_BUFFER)
      return GC_ERR_INVALID_PARAMETER;
    const auto key = std::make_pair(static_cast<Kind>(moduleKind), eventType);
    if (supported != 0)
      s.supportedEvents.insert(key);
    else
      s.supportedEvents.erase(key);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimPushEvent(int32_t moduleKind, const char* moduleId, int32_t eventType,
                                    int32_t idType, const void* id, size_t idSize,
                                    int32_t valueType, const void* value, size_t valueSize) {
  return RunControl([&](State& s) -> std::int32_t {
    if (eventType == EVENT_NEW_BUFFER || idSize > KDSIM_EVENT_INFO_MAX ||
        valueSize > KDSIM_EVENT_INFO_MAX || (id == nullptr && idSize > 0) ||
        (value == nullptr && valueSize > 0))
      return GC_ERR_INVALID_PARAMETER;
    const auto data = EncodeEventData(idType, id, idSize, valueType, value, valueSize);
    std::int32_t reached = 0;
    for (Module* m : EventTargets(s, moduleKind, moduleId))
      if (QueueEvent(*m, eventType, data)) ++reached;
    return reached;
  });
}

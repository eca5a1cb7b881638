// The KdSim... test-control entry points (see KdSimControl.h).
#include <algorithm>
#include <cstring>

#include "GenTL.h"
#include "KdSimControl.h"
#include "core/Call.h"
#include "core/Export.h"
#include "core/InfoValue.h"
#include "core/Traverse.h"
#include "engine/CameraControl.h"
#include "entry/EventQueues.h"

using namespace GenTL;
using namespace kdsim;

namespace {

template <typename Body>
auto RunControl(Body&& body) noexcept -> decltype(body(std::declval<State&>())) {
  using Result = decltype(body(std::declval<State&>()));
  try {
    Lock lock(StateMutex());
    if constexpr (std::is_void_v<Result>) {
      body(Sim());
      JoinStoppedEngines(lock);
    } else {
      Result r = body(Sim());
      JoinStoppedEngines(lock);
      return r;
    }
  } catch (const std::bad_alloc&) {
    if constexpr (!std::is_void_v<Result>) return Result(GC_ERR_OUT_OF_MEMORY);
  } catch (...) {
    if constexpr (!std::is_void_v<Result>) return Result(GC_ERR_ERROR);
  }
}

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

// Applies fn to the devices a selector names (null: all); GC_ERR_INVALID_ID when it names none.
template <typename Fn>
std::int32_t ForSelectedDevices(State& s, const char* selector, Fn&& fn) {
  const auto devices = s.world.SelectDevices(selector);
  if (devices.empty() && selector != nullptr) return GC_ERR_INVALID_ID;
  for (const auto& d : devices)
    if (const std::int32_t rc = fn(*d); rc != GC_ERR_SUCCESS) return rc;
  return GC_ERR_SUCCESS;
}

bool IsDeviceText(std::int32_t cmd) {
  return cmd >= DEVICE_INFO_VENDOR && cmd <= DEVICE_INFO_VERSION &&
         cmd != DEVICE_INFO_ACCESS_STATUS;
}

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

std::vector<std::uint8_t> EncodeEvent(std::int32_t idType, const void* id, std::size_t idSize,
                                      std::int32_t valueType, const void* value,
                                      std::size_t valueSize) {
  const KdSimEventData header{KDSIM_EVENT_MAGIC, idType, static_cast<std::uint32_t>(idSize),
                              valueType, static_cast<std::uint32_t>(valueSize)};
  std::vector<std::uint8_t> data(sizeof header + idSize + valueSize);
  std::memcpy(data.data(), &header, sizeof header);
  if (idSize > 0) std::memcpy(data.data() + sizeof header, id, idSize);
  if (valueSize > 0) std::memcpy(data.data() + sizeof header + idSize, value, valueSize);
  return data;
}

}  // namespace

KDSIM_EXPORT void KdSimReset(void) {
  RunControl([](State& s) { ResetState(s); });
}

KDSIM_EXPORT int32_t KdSimSetInfoText(int32_t infoCmd, const char* text) {
  return RunControl([&](State& s) -> std::int32_t {
    if (infoCmd < TL_INFO_ID || infoCmd > TL_INFO_DISPLAYNAME) return GC_ERR_INVALID_PARAMETER;
    if (text == nullptr)
      s.world.infoTexts.erase(infoCmd);
    else
      s.world.infoTexts[infoCmd] = text;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT void KdSimSetGenTLVersion(uint32_t major, uint32_t minor) {
  RunControl([&](State& s) {
    s.world.versionMajor = major;
    s.world.versionMinor = minor;
  });
}

KDSIM_EXPORT void KdSimClearInterfaces(void) {
  RunControl([](State& s) { s.world.interfaces.clear(); });
}

KDSIM_EXPORT int32_t KdSimAddInterface(const char* id, const char* displayName,
                                       const char* tlType) {
  return RunControl([&](State& s) -> std::int32_t {
    if (id == nullptr || *id == '\0') return GC_ERR_INVALID_PARAMETER;
    InterfaceModel* iface = s.world.FindInterface(id);
    if (iface == nullptr) {
      s.world.interfaces.push_back(std::make_shared<InterfaceModel>());
      iface = s.world.interfaces.back().get();
      iface->id = id;
    }
    iface->displayName = TextOrEmpty(displayName);
    iface->tlType = TextOrEmpty(tlType);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimRemoveInterface(const char* id) {
  return RunControl([&](State& s) -> std::int32_t {
    if (id == nullptr) return GC_ERR_INVALID_PARAMETER;
    auto& list = s.world.interfaces;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& i) { return i->id == id; });
    if (it == list.end()) return GC_ERR_INVALID_ID;
    list.erase(it);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimAddDevice(const char* interfaceId, const char* deviceId) {
  return RunControl([&](State& s) -> std::int32_t {
    if (interfaceId == nullptr || deviceId == nullptr || *deviceId == '\0' ||
        std::strchr(deviceId, '/') != nullptr)
      return GC_ERR_INVALID_PARAMETER;
    InterfaceModel* iface = s.world.FindInterface(interfaceId);
    if (iface == nullptr) return GC_ERR_INVALID_ID;
    for (const auto& d : iface->devices)
      if (d->id == deviceId) return GC_ERR_SUCCESS;
    iface->devices.push_back(NewDeviceModel(deviceId));
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimRemoveDevice(const char* device) {
  return RunControl([&](State& s) -> std::int32_t {
    if (device == nullptr) return GC_ERR_INVALID_PARAMETER;
    const auto model = s.world.FindDevice(device);
    if (!model) return GC_ERR_INVALID_ID;
    for (const auto& i : s.world.interfaces) {
      auto& list = i->devices;
      list.erase(std::remove(list.begin(), list.end(), model), list.end());
    }
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetDeviceInfoText(const char* device, int32_t infoCmd, const char* text) {
  return RunControl([&](State& s) -> std::int32_t {
    if (device == nullptr || !IsDeviceText(infoCmd)) return GC_ERR_INVALID_PARAMETER;
    const auto model = s.world.FindDevice(device);
    if (!model) return GC_ERR_INVALID_ID;
    if (text == nullptr)
      model->texts.erase(infoCmd);
    else
      model->texts[infoCmd] = text;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetDeviceAccessStatus(const char* device, int32_t status) {
  return RunControl([&](State& s) -> std::int32_t {
    if (device == nullptr || status < DEVICE_ACCESS_STATUS_UNKNOWN ||
        status > DEVICE_ACCESS_STATUS_OPEN_READONLY)
      return GC_ERR_INVALID_PARAMETER;
    const auto model = s.world.FindDevice(device);
    if (!model) return GC_ERR_INVALID_ID;
    model->accessStatus = status;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetDeviceStreams(const char* device, const char* const* streamIds,
                                           uint32_t count) {
  return RunControl([&](State& s) -> std::int32_t {
    if (device == nullptr || (count > 0 && streamIds == nullptr)) return GC_ERR_INVALID_PARAMETER;
    std::vector<std::string> ids;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (streamIds[i] == nullptr) return GC_ERR_INVALID_PARAMETER;
      ids.emplace_back(streamIds[i]);
    }
    const auto model = s.world.FindDevice(device);
    if (!model) return GC_ERR_INVALID_ID;
    model->streamIds = std::move(ids);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetCameraGeometry(const char* device, uint32_t width, uint32_t height,
                                            uint32_t pixelFormat) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      return SetCameraGeometry(d, width, height, pixelFormat);
    });
  });
}

KDSIM_EXPORT int32_t KdSimSetFrameRate(const char* device, double framesPerSecond) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(
        s, device, [&](DeviceModel& d) { return SetCameraFrameRate(d, framesPerSecond); });
  });
}

KDSIM_EXPORT int32_t KdSimSetTriggerMode(const char* device, uint8_t on) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      SetCameraTriggerMode(d, on != 0);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimSoftwareTrigger(const char* device) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      TriggerCamera(d);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimForceIncompleteFrame(const char* device) {
  return RunControl([&](State& s) {
    return ForSelectedDevices(s, device, [&](DeviceModel& d) {
      ForceIncompleteFrame(d);
      return GC_ERR_SUCCESS;
    });
  });
}

KDSIM_EXPORT int32_t KdSimInjectResult(const char* entryPoint, int32_t result, uint64_t skipCalls,
                                       uint64_t times) {
  return RunControl([&](State& s) -> std::int32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep) return GC_ERR_INVALID_PARAMETER;
    s.calls.Inject(*ep, result, skipCalls, times);
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT uint64_t KdSimGetCallCount(const char* entryPoint) {
  return RunControl([&](State& s) -> std::uint64_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    return ep ? s.calls.Count(*ep) : 0;
  });
}

KDSIM_EXPORT uint32_t KdSimGetLastCallArgs(const char* entryPoint, uint64_t* args,
                                           uint32_t maxArgs) {
  return RunControl([&](State& s) -> std::uint32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep || s.calls.Count(*ep) == 0) return 0;
    return s.calls.LastArgs(*ep, args, maxArgs);
  });
}

KDSIM_EXPORT int32_t KdSimGetLastCallText(const char* entryPoint, char* text, size_t* size) {
  return RunControl([&](State& s) -> std::int32_t {
    const auto ep = entryPoint != nullptr ? FindEntryPoint(entryPoint) : std::nullopt;
    if (!ep) return GC_ERR_INVALID_PARAMETER;
    const auto last = s.calls.LastText(*ep);
    if (!last) return GC_ERR_NO_DATA;
    return Answer(InfoValue::String(*last), InfoOut{nullptr, text, size});
  });
}

KDSIM_EXPORT void KdSimClearCallLog(void) {
  RunControl([](State& s) { s.calls.ClearCalls(); });
}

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
    const auto data = EncodeEvent(idType, id, idSize, valueType, value, valueSize);
    std::int32_t reached = 0;
    for (Module* m : EventTargets(s, moduleKind, moduleId))
      if (QueueEvent(*m, eventType, data)) ++reached;
    return reached;
  });
}

KDSIM_EXPORT int32_t KdSimGetStreamState(const char* stream, KdSimStreamState* state) {
  return RunControl([&](State& s) -> std::int32_t {
    if (state == nullptr) return GC_ERR_INVALID_PARAMETER;
    const Stream* st = FindOpenStream(s, stream);
    if (st == nullptr) return GC_ERR_INVALID_ID;
    *state = KdSimStreamState{};
    state->announced = st->announced.size();
    state->inputPool = st->input.size();
    state->outputQueue = st->output.size();
    state->filling = st->filling != nullptr ? 1 : 0;
    state->delivered = st->delivered;
    state->underrun = st->underrun;
    state->started = st->started;
    state->nextFrameId = st->nextFrameId;
    state->numToAcquire = st->numToAcquire;
    state->startFlags = st->startFlags;
    state->stopFlags = st->stopFlags;
    state->grabbing = st->grabbing ? 1 : 0;
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimGetStreamQueue(const char* stream, int32_t queue, void** handles,
                                         size_t* count) {
  return RunControl([&](State& s) -> std::int32_t {
    if (count == nullptr) return GC_ERR_INVALID_PARAMETER;
    const Stream* st = FindOpenStream(s, stream);
    if (st == nullptr) return GC_ERR_INVALID_ID;
    std::vector<void*> list;
    switch (queue) {
      case KDSIM_QUEUE_ANNOUNCED:
      case KDSIM_QUEUE_UNQUEUED:
        for (const auto& b : st->announced)
          if (queue == KDSIM_QUEUE_ANNOUNCED || b->place == Place::Announced)
            list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_INPUT:
        for (const Buffer* b : st->input) list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_OUTPUT:
        for (const Buffer* b : st->output) list.push_back(b->handle);
        break;
      case KDSIM_QUEUE_FILLING:
        if (st->filling != nullptr) list.push_back(st->filling->handle);
        break;
      default:
        return GC_ERR_INVALID_PARAMETER;
    }
    if (handles == nullptr) {
      *count = list.size();
      return GC_ERR_SUCCESS;
    }
    if (*count < list.size()) {
      *count = list.size();
      return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::copy(list.begin(), list.end(), handles);
    *count = list.size();
    return GC_ERR_SUCCESS;
  });
}

KDSIM_EXPORT int32_t KdSimSetBufferCustomInfo(int32_t infoCmd, const void* data, size_t size) {
  return RunControl([&](State& s) -> std::int32_t {
    if (infoCmd < BUFFER_INFO_CUSTOM_ID || (data == nullptr && size > 0))
      return GC_ERR_INVALID_PARAMETER;
    if (data == nullptr) {
      s.customBufferInfo.erase(infoCmd);
    } else {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      s.customBufferInfo[infoCmd].assign(bytes, bytes + size);
    }
    return GC_ERR_SUCCESS;
  });
}

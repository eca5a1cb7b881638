// Control calls that shape the world: reset, TL texts and version, interfaces, devices and
// their streams.
#include <algorithm>
#include <cstring>

#include <GenTL/GenTL.h>
#include "KdSimControl.h"
#include "control/RunControl.h"
#include "core/Export.h"
#include "engine/Engine.h"

using namespace GenTL;
using namespace kdsim;

namespace {

std::string TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

bool IsDeviceText(std::int32_t cmd) {
  return cmd >= DEVICE_INFO_VENDOR && cmd <= DEVICE_INFO_VERSION &&
         cmd != DEVICE_INFO_ACCESS_STATUS;
}

}  // namespace

KDSIM_EXPORT void KdSimReset(void) {
  PauseFills(false);  // before the reset stops the engines, which wait for a paused fill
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

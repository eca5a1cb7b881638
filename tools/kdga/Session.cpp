#include "Session.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <KdGenericDeviceAccess/Camera.h>
#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

#include "Text.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

// Modes tried in order: a producer that does not offer the first gets the next.
const std::vector<std::int32_t>& AccessModesFor(DeviceUse use) {
  static const std::vector<std::int32_t> inspect{kda::DeviceAccess::kReadOnly,
                                                 kda::DeviceAccess::kControl};
  static const std::vector<std::int32_t> control{kda::DeviceAccess::kExclusive,
                                                 kda::DeviceAccess::kControl};
  return use == DeviceUse::Inspect ? inspect : control;
}

// Why the file is no usable producer: the loader's own words, or a missing entry point.
// Empty when it loads and has one.
std::string LoadProblem(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* text = dlerror();
    return text ? text : "the loader refused it";
  }
  bool producer = dlsym(handle, "GCInitLib") != nullptr;
  dlclose(handle);
  return producer ? std::string() : "not a GenTL producer (no GCInitLib)";
}

std::string ProducerLoadFailure(const std::string& path) {
  std::error_code error;
  const std::string prefix = "cannot load the producer '" + path + "': ";
  if (std::filesystem::is_directory(path, error)) {
    return prefix + "it is a directory, not a .cti file";
  }
  std::string problem = LoadProblem(path);
  if (problem.empty()) {
    return "the producer '" + path + "' loaded but failed to open its transport layer" + kLogHint;
  }
  // A bare name may still be found on the loader's search path, so ask it before saying so.
  if (!std::filesystem::exists(path, error) && problem.find("GCInitLib") == std::string::npos) {
    return prefix + "no such file";
  }
  return prefix + problem;
}

// The remote device's DeviceUserID, read through a short read-only open: the name a user gave
// the camera, for producers that report no user-defined name of their own.
std::optional<std::string> RemoteUserID(const std::shared_ptr<kda::CDevice>& device) {
  std::int32_t error = 0;
  std::optional<std::string> id;
  if (device->Open(kda::DeviceAccess::kReadOnly, {}, {}, error)) {
    if (const auto map = device->RemoteFeatureMap()) {
      if (const auto feature = map->Find("DeviceUserID")) {
        id = feature->GetStringValue();
      }
    }
  }
  if (device->IsOpen()) device->Close();
  return id;
}

}  // namespace

Session::Session(const std::string& producerPath) : producerPath_(producerPath) {
  system_ = std::make_shared<kda::CSystem>(producerPath);
  if (!system_->Open()) throw ToolError(ProducerLoadFailure(producerPath));
}

Session::~Session() {
  for (auto it = closers_.rbegin(); it != closers_.rend(); ++it) (*it)();
  for (auto it = openedInterfaces_.rbegin(); it != openedInterfaces_.rend(); ++it) {
    (*it)->Close();
  }
  system_->Close();
}

kda::InterfaceList Session::Interfaces() {
  system_->UpdateInterfaces(kEnumerationTimeoutMs);
  auto list = system_->Interfaces();
  return list ? *list : kda::InterfaceList{};
}

bool Session::OpenInterface(const std::shared_ptr<kda::CInterface>& interface) {
  bool opened = std::find(openedInterfaces_.begin(), openedInterfaces_.end(), interface) !=
                openedInterfaces_.end();
  if (!opened) {
    if (!interface->Open()) return false;
    openedInterfaces_.push_back(interface);
  }
  return interface->UpdateDevices(kEnumerationTimeoutMs);
}

DeviceChoice Session::FindDevice(const std::optional<std::string>& id) {
  std::vector<std::string> seen;
  std::vector<DeviceChoice> unnamed;
  for (const auto& interface : Interfaces()) {
    if (!OpenInterface(interface)) continue;
    for (const auto& device : interface->Devices()) {
      if (!id || kda::CCamera::DeviceMatches(*device, *id)) return {interface, device};
      seen.push_back(device->GetID());
      if (device->GetUserDefinedName().value_or("").empty()) unnamed.push_back({interface, device});
    }
  }
  for (const auto& choice : unnamed) {
    const auto userID = RemoteUserID(choice.device);
    if (userID && !userID->empty() && *userID == *id) return choice;
  }
  if (!id) throw ToolError("no device found on the producer '" + producerPath_ + "'");
  if (seen.empty()) {
    throw ToolError("device '" + *id + "' not found: the producer '" + producerPath_ +
                    "' lists no device");
  }
  throw ToolError("device '" + *id + "' not found; devices: " + Join(seen, ", "));
}

std::shared_ptr<kda::CInterface> Session::FindInterface(const std::optional<std::string>& id) {
  if (id) return FindDevice(id).interface;
  for (const auto& interface : Interfaces()) {
    if (OpenInterface(interface)) return interface;
  }
  throw ToolError("no interface found on the producer '" + producerPath_ + "'");
}

void Session::OpenDevice(const std::shared_ptr<kda::CDevice>& device, DeviceUse use) {
  std::int32_t error = 0;
  for (std::int32_t mode : AccessModesFor(use)) {
    if (device->Open(mode, {}, {}, error)) {
      OnClose([device] { device->Close(); });
      return;
    }
    // Open may fail after the producer opened the device (a missing remote port, say); a
    // device the producer did not open is not closed, which would hand it a null handle.
    if (device->IsOpen()) device->Close();
  }
  throw ToolError("cannot open the device '" + device->GetID() + "' (GenTL error " +
                  std::to_string(error) + ")" + kLogHint);
}

std::shared_ptr<kda::CDataStream> Session::OpenFirstStream(
    const std::shared_ptr<kda::CDevice>& device) {
  const auto& streams = device->Datastreams();
  if (streams.empty()) throw ToolError("the device '" + device->GetID() + "' has no data stream");
  OpenStream(streams.front());
  return streams.front();
}

void Session::OpenStream(const std::shared_ptr<kda::CDataStream>& stream) {
  if (!stream->Open()) {
    throw ToolError("cannot open the data stream '" + stream->GetID() + "'" + kLogHint);
  }
  OnClose([stream] { stream->Close(); });
}

}  // namespace kdga

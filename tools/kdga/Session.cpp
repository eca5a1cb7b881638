#include "Session.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

#include "Text.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

// GenTL device access flags, as handed to the producer.
constexpr std::int32_t kAccessReadOnly = 2;
constexpr std::int32_t kAccessControl = 3;
constexpr std::int32_t kAccessExclusive = 4;

// Modes tried in order: a producer that does not offer the first gets the next.
const std::vector<std::int32_t>& AccessModesFor(DeviceUse use) {
  static const std::vector<std::int32_t> inspect{kAccessReadOnly, kAccessControl};
  static const std::vector<std::int32_t> control{kAccessExclusive, kAccessControl};
  return use == DeviceUse::Inspect ? inspect : control;
}

// Why the loader refused a file, in its own words.
std::string LoaderError(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) {
    dlclose(handle);
    return {};
  }
  const char* text = dlerror();
  return text ? text : "";
}

std::string ProducerLoadFailure(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return "cannot load the producer '" + path + "': no such file";
  }
  if (std::filesystem::is_directory(path, error)) {
    return "cannot load the producer '" + path + "': it is a directory, not a .cti file";
  }
  std::string reason = LoaderError(path);
  if (!reason.empty()) return "cannot load the producer '" + path + "': " + reason;
  return "the producer '" + path + "' loaded but failed to open its transport layer" + kLogHint;
}

bool Matches(const std::shared_ptr<kda::CDevice>& device, const std::string& id) {
  if (device->GetID() == id) return true;
  for (const auto& text : {device->GetSerialNumber(), device->GetUserDefinedName()}) {
    if (text && !text->empty() && *text == id) return true;
  }
  return false;
}

// The remote device's DeviceUserID, read through a short read-only open: the name a user gave
// the camera, for producers that report no user-defined name of their own.
std::optional<std::string> RemoteUserID(const std::shared_ptr<kda::CDevice>& device) {
  std::int32_t error = 0;
  std::optional<std::string> id;
  if (device->Open(kAccessReadOnly, {}, {}, error)) {
    if (const auto map = device->RemoteFeatureMap()) {
      for (const auto& feature : map->Features()) {
        if (feature->GetName() == "DeviceUserID") id = feature->GetStringValue();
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
      if (!id || Matches(device, *id)) return {interface, device};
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
  auto stream = streams.front();
  if (!stream->Open()) {
    throw ToolError("cannot open the data stream '" + stream->GetID() + "'" + kLogHint);
  }
  OnClose([stream] { stream->Close(); });
  return stream;
}

}  // namespace kdga

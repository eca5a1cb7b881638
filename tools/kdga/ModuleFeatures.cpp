#include "ModuleFeatures.h"

#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Device.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/FeatureMap.h>
#include <KdGenericDeviceAccess/Interface.h>
#include <KdGenericDeviceAccess/System.h>

#include "NameSuggestions.h"
#include "Text.h"
#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;

namespace kdga {
namespace {

struct ModuleInfo {
  Module module;
  const char* name;
  const char* label;
};

constexpr ModuleInfo kModules[] = {
    {Module::System, "system", "system"},      {Module::Interface, "interface", "interface"},
    {Module::Device, "device", "device"},      {Module::Remote, "remote", "remote device"},
    {Module::Stream, "stream", "data stream"},
};

const ModuleInfo& InfoOf(Module module) {
  for (const auto& info : kModules) {
    if (info.module == module) return info;
  }
  return kModules[0];
}

// Names worth suggesting: the features that categories show, or every value feature of a
// description without categories. Registers and helper nodes stay out.
std::vector<std::string> SuggestableNames(const kda::FeatureList& features) {
  std::vector<std::string> categorised;
  std::vector<std::string> all;
  for (const auto& feature : features) {
    auto type = feature->FeatureType();
    if (type == kda::CFeatureTypeInfo::ENUMERATIONENTRY ||
        type == kda::CFeatureTypeInfo::CATEGORY) {
      continue;
    }
    auto name = feature->GetName();
    if (!name) continue;
    all.push_back(*name);
    auto parents = feature->GetParents();
    if (!parents) continue;
    for (const auto& parent : *parents) {
      if (parent->FeatureType() == kda::CFeatureTypeInfo::CATEGORY) {
        categorised.push_back(*name);
        break;
      }
    }
  }
  return categorised.empty() ? all : categorised;
}

}  // namespace

const std::vector<std::string>& ModuleNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto& info : kModules) list.push_back(info.name);
    return list;
  }();
  return names;
}

Module ParseModule(const std::string& name) {
  for (const auto& info : kModules) {
    if (name == info.name) return info.module;
  }
  throw ToolError("unknown module '" + name + "'; modules: " + Join(ModuleNames(), ", "),
                  kExitUsage);
}

const kda::FeatureList& ModuleFeatures::Features() const {
  static const kda::FeatureList none;
  return map ? map->Features() : none;
}

std::shared_ptr<kda::CFeature> ModuleFeatures::FindOrNull(const std::string& name) const {
  auto feature = map ? map->Find(name) : nullptr;
  // Entries are chosen through their enumeration, never named on their own.
  if (feature && feature->FeatureType() == kda::CFeatureTypeInfo::ENUMERATIONENTRY) return nullptr;
  return feature;
}

std::shared_ptr<kda::CFeature> ModuleFeatures::Find(const std::string& name) const {
  if (auto feature = FindOrNull(name)) return feature;
  if (Features().empty()) {
    throw ToolError("unknown feature '" + name + "': the " + label + " has no features");
  }
  auto closest = ClosestNames(name, SuggestableNames(Features()));
  std::string message = "unknown feature '" + name + "' on the " + label;
  if (!closest.empty()) message += "; closest: " + Join(closest, ", ");
  throw ToolError(message);
}

ModuleFeatures OpenModuleFeatures(Session& session, Module module,
                                  const std::optional<std::string>& deviceId, DeviceUse use) {
  ModuleFeatures features{InfoOf(module).label, nullptr};
  if (module == Module::System) {
    // The interface selectors (InterfaceID, ...) read the producer's interface list, which
    // it fills only when asked to update it, as an interface's device list.
    session.Interfaces();
    features.map = session.System()->FeatureMap();
    return features;
  }
  if (module == Module::Interface) {
    features.map = session.FindInterface(deviceId)->FeatureMap();
    return features;
  }
  DeviceChoice choice = session.FindDevice(deviceId);
  session.OpenDevice(choice.device, use);
  if (module == Module::Device) {
    features.map = choice.device->FeatureMap();
  } else if (module == Module::Remote) {
    features.map = choice.device->RemoteFeatureMap();
  } else {
    features.map = session.OpenFirstStream(choice.device)->FeatureMap();
  }
  return features;
}

}  // namespace kdga

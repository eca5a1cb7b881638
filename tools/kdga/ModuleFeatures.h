#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

#include "Session.h"

namespace kdga {

// The five modules whose features the tool shows.
enum class Module { System, Interface, Device, Remote, Stream };

// The --module choices, in the order help lists them.
const std::vector<std::string>& ModuleNames();
Module ParseModule(const std::string& name);

// The feature map of one opened module. `map` is null when the module built none.
struct ModuleFeatures {
  std::string label;  // for messages: "remote device", "data stream", ...
  std::shared_ptr<KdGenericDeviceAccess::CFeatureMap> map;

  const KdGenericDeviceAccess::FeatureList& Features() const;
  // The feature of that name; throws ToolError naming the closest names when there is none.
  std::shared_ptr<KdGenericDeviceAccess::CFeature> Find(const std::string& name) const;
  // The feature of that name, or null.
  std::shared_ptr<KdGenericDeviceAccess::CFeature> FindOrNull(const std::string& name) const;
};

// Opens what the module needs (its device, stream or interface) and returns its features.
ModuleFeatures OpenModuleFeatures(Session& session, Module module,
                                  const std::optional<std::string>& deviceId, DeviceUse use);

}  // namespace kdga

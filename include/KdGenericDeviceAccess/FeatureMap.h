#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Settings.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// The GenICam features of one open module, built from the module's own description.
class KDGA_API CFeatureMap {
 public:
  // Library-internal: builds the whole map over the module's port before it returns.
  CFeatureMap(void* portHandle, std::shared_ptr<detail::ProducerLibrary> library,
              StringMapping xmlTransformation);
  ~CFeatureMap();
  CFeatureMap(const CFeatureMap&) = delete;
  CFeatureMap& operator=(const CFeatureMap&) = delete;

  // The map's own list, fixed after construction.
  const FeatureList& Features() const noexcept;
  // The description as finally handed to the node map, or std::nullopt.
  std::optional<std::string> XMLContent() const;

  // Settings that outlive the producer (additions beyond the GenTL interface): writes the
  // streamable features to the file at path, or applies such a file, retrying lines that need
  // another value set first. See CSettingsResult for the file and the report.
  CSettingsResult SaveSettings(const std::string& path) const;
  CSettingsResult LoadSettings(const std::string& path);

 private:
  std::shared_ptr<detail::FeatureMapState> state_;
  FeatureList features_;
};

}  // namespace KdGenericDeviceAccess

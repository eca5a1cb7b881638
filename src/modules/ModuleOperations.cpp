#include "modules/ModuleOperations.h"

#include "KdGenericDeviceAccess/FeatureMap.h"
#include "frame/InternalAccess.h"

namespace KdGenericDeviceAccess::detail {

void PublishFeatureMap(std::shared_ptr<CFeatureMap>& slot, void* port, const LibraryShare& library,
                       StringMapping xmlTransformation, std::string_view moduleText) {
  const auto featureMap = std::make_shared<CFeatureMap>(detail::InternalAccess::Key(), port,
                                                        library, std::move(xmlTransformation));
  std::atomic_store(&slot, featureMap);
  if (featureMap->Features().empty()) LogMessage("strErrNoFeaturesDefined", {moduleText});
}

}  // namespace KdGenericDeviceAccess::detail

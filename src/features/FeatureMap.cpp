#include "KdGenericDeviceAccess/FeatureMap.h"

#include "FeatureState.h"

namespace KdGenericDeviceAccess {

CFeatureMap::CFeatureMap(void* /*portHandle*/, std::shared_ptr<detail::ProducerLibrary> /*library*/,
                         StringMapping /*xmlTransformation*/)
    : state_(std::make_shared<detail::FeatureMapState>()) {}

CFeatureMap::~CFeatureMap() = default;

const FeatureList& CFeatureMap::Features() const noexcept {
  return features_;
}

std::optional<std::string> CFeatureMap::XMLContent() const {
  return std::nullopt;
}

}  // namespace KdGenericDeviceAccess

#pragma once

#include <memory>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

// Shared by a feature map and every feature made from it.
struct FeatureMapState {};

// What a feature is made from.
struct FeatureSource {
  std::shared_ptr<FeatureMapState> map;
};

// A feature's own state.
struct FeatureState {
  std::shared_ptr<FeatureMapState> map;
};

}  // namespace KdGenericDeviceAccess::detail

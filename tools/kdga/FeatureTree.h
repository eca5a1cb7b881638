#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

namespace kdga {

// A feature and, for a category, the features it groups.
struct FeatureNode {
  std::shared_ptr<KdGenericDeviceAccess::CFeature> feature;
  std::vector<FeatureNode> children;
};

// The category tree of a feature list, keeping what is visible at `maxVisibility` (GenApi's
// Beginner 0, Expert 1, Guru 2). Categories without anything visible are left out; features
// that no category groups are internal and left out too. A list without categories gives its
// visible features as a flat list. Enumeration entries appear only under their enumeration.
std::vector<FeatureNode> BuildFeatureTree(const KdGenericDeviceAccess::FeatureList& features,
                                          std::int32_t maxVisibility);

}  // namespace kdga

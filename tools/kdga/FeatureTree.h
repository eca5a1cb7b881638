#pragma once

#include <cstddef>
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
// Categories nested deeper than kMaxCategoryDepth are left out and `truncated` is set, so that
// a hostile description cannot make the printing exhaust the stack.
std::vector<FeatureNode> BuildFeatureTree(const KdGenericDeviceAccess::FeatureList& features,
                                          std::int32_t maxVisibility, bool* truncated = nullptr);

// Far beyond any camera's categories, which nest a handful of levels.
inline constexpr std::size_t kMaxCategoryDepth = 64;

}  // namespace kdga

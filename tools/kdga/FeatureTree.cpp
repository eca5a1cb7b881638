/*
 * Turns a flat feature list into a tree of categories. One pass over the list records which
 * features each category name groups and which categories have no parent; a recursive walk from
 * those roots then builds the nodes. The index is complete before the walk starts, so the order of
 * the list does not matter for finding children. A list without categories skips the walk.
 */
#include "FeatureTree.h"

#include <map>
#include <set>
#include <string>

#include <KdGenericDeviceAccess/Feature.h>

namespace kda = KdGenericDeviceAccess;
using Kind = kda::CFeatureTypeInfo;

namespace kdga {
namespace {

// Children are keyed by the name of their parent category; a feature with several parents is
// listed under each of them.
struct TreeIndex {
  std::map<std::string, std::vector<std::shared_ptr<kda::CFeature>>> childrenOf;
  std::vector<std::shared_ptr<kda::CFeature>> roots;  // categories without a parent category
  std::int32_t maxVisibility;
  bool truncated = false;
};

// Levels rise from the easiest to the most restricted: a maximum of 1 keeps 0 and 1 and drops 2.
bool Visible(kda::CFeature& feature, std::int32_t maxVisibility) {
  return feature.GetVisibility() <= maxVisibility;
}

// Category parents by name; GetParents makes new feature objects, so names identify them.
std::vector<std::string> ParentCategories(kda::CFeature& feature) {
  std::vector<std::string> names;
  if (auto parents = feature.GetParents()) {
    for (const auto& parent : *parents) {
      if (parent->FeatureType() == Kind::CATEGORY) {
        if (auto name = parent->GetName()) names.push_back(*name);
      }
    }
  }
  return names;
}

// Adds the category with its visible content to `into`. `path` holds the names of the categories
// open between the root and this one; it bounds the depth and detects cycles, and each call leaves
// it as it found it.
void AddChildren(TreeIndex& index, const std::shared_ptr<kda::CFeature>& category,
                 std::set<std::string>& path, std::vector<FeatureNode>& into) {
  if (path.size() >= kMaxCategoryDepth) {
    index.truncated = true;  // shown, but not opened
    into.push_back({category, {}});
    return;
  }
  std::string name = category->GetName().value_or("");
  // If A contains B and B contains A, the second visit to A finds its name in the path and adds
  // nothing, which ends the recursion.
  if (!path.insert(name).second) return;  // a category that contains itself
  FeatureNode node{category, {}};
  auto found = index.childrenOf.find(name);
  if (found != index.childrenOf.end()) {
    for (const auto& child : found->second) {
      // Skipping a category here also hides what is below it, unless another visible category
      // leads there.
      if (!Visible(*child, index.maxVisibility)) continue;
      if (child->FeatureType() == Kind::CATEGORY) {
        AddChildren(index, child, path, node.children);
      } else {
        node.children.push_back({child, {}});
      }
    }
  }
  // Only ancestors may stay in the path; otherwise a category grouped by two parents would appear
  // under the first alone.
  path.erase(name);
  // Decided after the children are built, so a category holding only empty categories disappears
  // as well.
  if (!node.children.empty()) into.push_back(std::move(node));
}

}  // namespace

std::vector<FeatureNode> BuildFeatureTree(const kda::FeatureList& features,
                                          std::int32_t maxVisibility, bool* truncated) {
  TreeIndex index{{}, {}, maxVisibility};
  bool anyCategory = false;
  for (const auto& feature : features) {
    // Entries belong to the value of their enumeration and would otherwise show up as features of
    // their own.
    if (feature->FeatureType() == Kind::ENUMERATIONENTRY) continue;
    auto parents = ParentCategories(*feature);
    for (const auto& parent : parents) index.childrenOf[parent].push_back(feature);
    if (feature->FeatureType() == Kind::CATEGORY) {
      anyCategory = true;
      // A category with a parent is reached through that parent, so only parentless ones start a
      // walk.
      if (parents.empty() && Visible(*feature, maxVisibility)) index.roots.push_back(feature);
    }
  }

  std::vector<FeatureNode> tree;
  if (!anyCategory) {
    for (const auto& feature : features) {
      if (feature->FeatureType() != Kind::ENUMERATIONENTRY && Visible(*feature, maxVisibility)) {
        tree.push_back({feature, {}});
      }
    }
    return tree;
  }
  std::set<std::string> path;
  for (const auto& root : index.roots) AddChildren(index, root, path, tree);
  // The return for lists without categories leaves the flag untouched, so the caller sets it to
  // false beforehand.
  if (truncated) *truncated = index.truncated;
  return tree;
}

}  // namespace kdga

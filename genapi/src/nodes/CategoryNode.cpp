#include "nodes/CategoryNode.h"

#include <unordered_set>

namespace GenApi {
namespace impl {

CategoryNode::CategoryNode(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  features_ = ReadRefs(definition, "pFeature");
  // Follows its members, which it has no value edge to: recomputed on every query.
  cachesAccess_ = false;
}

// Read-only while some feature under it is implemented; a category of only unimplemented
// (or undefined) features, or of none, is not implemented itself. Nested categories are
// walked without recursion, each once, so a cycle of categories ends.
EAccessMode CategoryNode::OwnAccessMode() {
  std::vector<const CategoryNode*> pending{this};
  std::unordered_set<const CategoryNode*> seen{this};
  while (!pending.empty()) {
    const CategoryNode* category = pending.back();
    pending.pop_back();
    for (const NodeRef& feature : category->features_) {
      if (!feature.node) continue;
      if (auto* nested = dynamic_cast<const CategoryNode*>(feature.node)) {
        if (seen.insert(nested).second) pending.push_back(nested);
      } else if (feature.node->Access() != NI) {
        return RO;
      }
    }
  }
  return NI;
}

void CategoryNode::GetFeatures(FeatureList_t& Features) {
  Features.clear();
  // Members the description names but does not define are left out, as are port nodes,
  // which have no value.
  for (const NodeRef& feature : features_)
    if (feature.node)
      if (auto* value = dynamic_cast<IValue*>(feature.node)) Features.push_back(value);
}

void CategoryNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  for (NodeRef& feature : features_) visit(feature, RefRole::Feature);
}

}  // namespace impl
}  // namespace GenApi

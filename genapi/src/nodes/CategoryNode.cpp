#include "nodes/CategoryNode.h"

namespace GenApi {
namespace impl {

CategoryNode::CategoryNode(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  features_ = ReadRefs(definition, "pFeature");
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

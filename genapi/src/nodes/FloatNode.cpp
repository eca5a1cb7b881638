#include "nodes/FloatNode.h"

namespace GenApi {
namespace impl {

FloatNode::FloatNode(NodeMap& map, const NodeDefinition& definition)
    : SourcedNumber(map, definition, true) {}

void FloatNode::StoreFloat(double value) {
  value_.StoreFloat(*this, value);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreFloat(value);
}

double FloatNode::FloatMin() {
  if (min_.Present()) return min_.Float(*this, false);
  if (Node* target = NumericTarget()) return target->FloatMin();
  return Node::FloatMin();
}

double FloatNode::FloatMax() {
  if (max_.Present()) return max_.Float(*this, false);
  if (Node* target = NumericTarget()) return target->FloatMax();
  return Node::FloatMax();
}

bool FloatNode::FloatHasInc() {
  return inc_.Present();
}
double FloatNode::FloatInc() {
  return inc_.Float(*this, false);
}

}  // namespace impl
}  // namespace GenApi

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
  Node* target = NumericTarget();
  return Narrowed(
      target ? target->FloatMin() : Node::FloatMin(), [](Node& copy) { return copy.FloatMin(); },
      true);
}

double FloatNode::FloatMax() {
  if (max_.Present()) return max_.Float(*this, false);
  Node* target = NumericTarget();
  return Narrowed(
      target ? target->FloatMax() : Node::FloatMax(), [](Node& copy) { return copy.FloatMax(); },
      false);
}

// Without an Inc of its own the node steps like the node its value comes from: an integer
// one by its increment.
bool FloatNode::FloatHasInc() {
  if (inc_.Present()) return true;
  Node* target = NumericTarget();
  return target && target->FloatHasInc();
}
double FloatNode::FloatInc() {
  if (inc_.Present()) return inc_.Float(*this, false);
  Node* target = NumericTarget();
  return target ? target->FloatInc() : 0.0;
}

}  // namespace impl
}  // namespace GenApi

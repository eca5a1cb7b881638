#include "nodes/IntegerNode.h"

namespace GenApi {
namespace impl {

IntegerNode::IntegerNode(NodeMap& map, const NodeDefinition& definition)
    : SourcedNumber(map, definition, false) {}

void IntegerNode::StoreInt(std::int64_t value) {
  value_.StoreInt(*this, value);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreInt(value);
}

std::int64_t IntegerNode::IntMin() {
  if (min_.Present()) return min_.Int(*this, false);
  Node* target = NumericTarget();
  return Narrowed(
      target ? target->IntMin() : Node::IntMin(), [](Node& copy) { return copy.IntMin(); }, true);
}

std::int64_t IntegerNode::IntMax() {
  if (max_.Present()) return max_.Int(*this, false);
  Node* target = NumericTarget();
  return Narrowed(
      target ? target->IntMax() : Node::IntMax(), [](Node& copy) { return copy.IntMax(); }, false);
}

std::int64_t IntegerNode::IntInc() {
  if (inc_.Present()) return inc_.Int(*this, false);
  if (Node* target = NumericTarget()) return target->IntInc();
  return 1;
}

}  // namespace impl
}  // namespace GenApi

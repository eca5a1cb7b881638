#include "nodes/IntegerNode.h"

namespace GenApi {
namespace impl {

IntegerNode::IntegerNode(NodeMap& map, const NodeDefinition& definition)
    : IntegerBase(map, definition) {
  value_.Load(*this, definition, false);
  min_ = Operand::Read(*this, definition, "Min", "pMin", false);
  max_ = Operand::Read(*this, definition, "Max", "pMax", false);
  inc_ = Operand::Read(*this, definition, "Inc", "pInc", false);
  copies_ = ReadRefs(definition, "pValueCopy");
  selected_ = ReadRefs(definition, "pSelected");
}

void IntegerNode::StoreInt(std::int64_t value) {
  value_.StoreInt(*this, value);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreInt(value);
}

std::int64_t IntegerNode::IntMin() {
  if (min_.Present()) return min_.Int(*this, false);
  if (Node* target = value_.Direct(*this); target && target->IsNumeric()) return target->IntMin();
  return Node::IntMin();
}

std::int64_t IntegerNode::IntMax() {
  if (max_.Present()) return max_.Int(*this, false);
  if (Node* target = value_.Direct(*this); target && target->IsNumeric()) return target->IntMax();
  return Node::IntMax();
}

std::int64_t IntegerNode::IntInc() {
  if (inc_.Present()) return inc_.Int(*this, false);
  if (Node* target = value_.Direct(*this); target && target->IsNumeric()) return target->IntInc();
  return 1;
}

ERepresentation IntegerNode::Representation() {
  if (representation_ != _UndefinedRepresentation) return representation_;
  if (Node* target = value_.Direct(*this)) return target->Representation();
  return _UndefinedRepresentation;
}

std::string_view IntegerNode::Unit() const {
  if (!unit_.empty()) return unit_;
  if (Node* target = value_.Direct(*this)) return target->Unit();
  return {};
}

void IntegerNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  value_.VisitRefs(visit);
  visit(min_.ref, RefRole::Value);
  visit(max_.ref, RefRole::Value);
  visit(inc_.ref, RefRole::Value);
  for (NodeRef& copy : copies_) visit(copy, RefRole::Copy);
  for (NodeRef& selected : selected_) visit(selected, RefRole::Selected);
}

}  // namespace impl
}  // namespace GenApi

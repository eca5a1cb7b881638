#include "nodes/FloatNode.h"

namespace GenApi {
namespace impl {

FloatNode::FloatNode(NodeMap& map, const NodeDefinition& definition) : FloatBase(map, definition) {
  value_.Load(*this, definition, true);
  min_ = Operand::Read(*this, definition, "Min", "pMin", true);
  max_ = Operand::Read(*this, definition, "Max", "pMax", true);
  inc_ = Operand::Read(*this, definition, "Inc", "pInc", true);
  copies_ = ReadRefs(definition, "pValueCopy");
  selected_ = ReadRefs(definition, "pSelected");
}

void FloatNode::StoreFloat(double value) {
  value_.StoreFloat(*this, value);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreFloat(value);
}

double FloatNode::FloatMin() {
  if (min_.Present()) return min_.Float(*this, false);
  if (Node* target = value_.Direct(*this); target && target->IsNumeric()) return target->FloatMin();
  return Node::FloatMin();
}

double FloatNode::FloatMax() {
  if (max_.Present()) return max_.Float(*this, false);
  if (Node* target = value_.Direct(*this); target && target->IsNumeric()) return target->FloatMax();
  return Node::FloatMax();
}

bool FloatNode::FloatHasInc() {
  return inc_.Present();
}
double FloatNode::FloatInc() {
  return inc_.Float(*this, false);
}

ERepresentation FloatNode::Representation() {
  if (representation_ != _UndefinedRepresentation) return representation_;
  if (Node* target = value_.Direct(*this)) return target->Representation();
  return _UndefinedRepresentation;
}

std::string_view FloatNode::Unit() const {
  if (!unit_.empty()) return unit_;
  if (Node* target = value_.Direct(*this)) return target->Unit();
  return {};
}

void FloatNode::VisitRefs(const RefVisitor& visit) {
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

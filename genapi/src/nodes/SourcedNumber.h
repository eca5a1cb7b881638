#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "nodes/Node.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// What <Integer> and <Float> share: the value from a literal, a pValue or a selector-indexed
// source; Min/Max/Inc operands; value copies; pSelected. Representation and unit fall back to
// the pValue target's when the node states none.
template <class Base>
class SourcedNumber : public Base {
 public:
  SourcedNumber(NodeMap& map, const NodeDefinition& definition, bool isFloat)
      : Base(map, definition) {
    value_.Load(*this, definition, isFloat);
    min_ = Operand::Read(*this, definition, "Min", "pMin", isFloat);
    max_ = Operand::Read(*this, definition, "Max", "pMax", isFloat);
    inc_ = Operand::Read(*this, definition, "Inc", "pInc", isFloat);
    copies_ = this->ReadRefs(definition, "pValueCopy");
    selected_ = this->ReadRefs(definition, "pSelected");
  }

  ERepresentation Representation() override {
    if (this->representation_ != _UndefinedRepresentation) return this->representation_;
    if (Node* target = value_.Current(*this, false)) return target->Representation();
    return _UndefinedRepresentation;
  }

  // Const for the interface, but an indexed source reads its index; callers hold the lock.
  std::string_view Unit() const override {
    if (!this->unit_.empty()) return this->unit_;
    auto& self = const_cast<SourcedNumber&>(*this);
    if (Node* target = self.value_.Current(self, false)) return target->Unit();
    return {};
  }

  void VisitRefs(const Node::RefVisitor& visit) override {
    Node::VisitRefs(visit);
    value_.VisitRefs(visit);
    visit(min_.ref, RefRole::Value);
    visit(max_.ref, RefRole::Value);
    visit(inc_.ref, RefRole::Value);
    for (NodeRef& copy : copies_) visit(copy, RefRole::Copy);
    for (NodeRef& selected : selected_) visit(selected, RefRole::Selected);
  }

 protected:
  EAccessMode OwnAccessMode() override { return value_.Access(*this); }

  // The node the value comes from now, when it is numeric: the source of bounds the node
  // does not state.
  Node* NumericTarget() {
    Node* target = value_.Current(*this, false);
    return target && target->IsNumeric() ? target : nullptr;
  }

  // Bounds from the value source, narrowed by every value copy's: a value is only in range
  // when all the nodes it is written to take it.
  template <class T, class Bound>
  T Narrowed(T bound, Bound copyBound, bool isMin) {
    for (const NodeRef& copy : copies_) {
      if (!copy.node || !copy.node->IsNumeric()) continue;
      T other = copyBound(*copy.node);
      bound = isMin ? std::max(bound, other) : std::min(bound, other);
    }
    return bound;
  }

  ValueSource value_;
  Operand min_, max_, inc_;
  std::vector<NodeRef> copies_;
  std::vector<NodeRef> selected_;
};

}  // namespace impl
}  // namespace GenApi

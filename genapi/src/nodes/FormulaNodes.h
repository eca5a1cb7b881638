#pragma once

#include "nodes/FloatBase.h"
#include "nodes/FormulaSet.h"
#include "nodes/IntegerBase.h"

namespace GenApi {
namespace impl {

// What both SwissKnife kinds share: the variables, the one formula, and readability that
// follows the variables'. The kind evaluates in its own arithmetic.
template <class Base>
class SwissKnifeCore : public Base {
 public:
  SwissKnifeCore(NodeMap& map, const NodeDefinition& definition, bool integerArithmetic)
      : Base(map, definition) {
    formulas_.Load(*this, definition, integerArithmetic, {});
    formula_ = formulas_.Declare(definition, "Formula");
  }
  void VisitRefs(const Node::RefVisitor& visit) override {
    Node::VisitRefs(visit);
    formulas_.VisitRefs(visit);
  }

 protected:
  EAccessMode OwnAccessMode() override {
    EAccessMode mode = formulas_.VariablesAccess();
    return mode == RW ? RO : mode;
  }

  FormulaSet formulas_;
  FormulaSet::Entry formula_;
};

// <SwissKnife>: a read-only float computed from its variables in floating arithmetic.
class SwissKnifeNode final : public SwissKnifeCore<FloatBase> {
 public:
  SwissKnifeNode(NodeMap& map, const NodeDefinition& definition)
      : SwissKnifeCore(map, definition, false) {}
  double EvalFloat(bool ignoreCache) override;
};

// <IntSwissKnife>: the same in 64-bit integer arithmetic.
class IntSwissKnifeNode final : public SwissKnifeCore<IntegerBase> {
 public:
  IntSwissKnifeNode(NodeMap& map, const NodeDefinition& definition)
      : SwissKnifeCore(map, definition, true) {}
  std::int64_t EvalInt(bool ignoreCache) override;
};

// What both converters share: the formulas between the node's value (FROM) and its pValue's
// (TO), and the slope that orders the bounds.
class ConverterCore {
 public:
  void Load(Node& owner, const NodeDefinition& definition, bool integerArithmetic);
  void VisitRefs(const Node::RefVisitor& visit);
  Node& Target(Node& owner) const;
  EAccessMode Access(Node& owner) const;
  double FromFloat(Node& owner, const formula::Value& to, bool ignoreCache) const;
  std::int64_t FromInt(Node& owner, const formula::Value& to, bool ignoreCache) const;
  formula::Value To(Node& owner, const formula::Value& from) const;
  formula::Value TargetValue(Node& owner, bool ignoreCache) const;
  // The pValue's bounds converted and ordered by the slope (true), or the type's extremes
  // where the slope cannot order them (false).
  bool Bounds(Node& owner, formula::Value& low, formula::Value& high) const;
  // A linear converter steps by its pValue's increment mapped through the formula.
  bool HasInc() const;
  double Inc(Node& owner) const;
  void StoreTarget(Node& owner, const formula::Value& raw) const;

 private:
  FormulaSet formulas_;
  FormulaSet::Entry from_, to_;
  NodeRef pValue_;
  ESlope slope_ = Automatic;
  bool linear_ = false;
  bool integer_ = false;
};

// <Converter>: a float whose pValue holds the device's number.
class ConverterNode final : public FloatBase {
 public:
  ConverterNode(NodeMap& map, const NodeDefinition& definition);
  double EvalFloat(bool ignoreCache) override;
  void StoreFloat(double value) override;
  double FloatMin() override;
  double FloatMax() override;
  bool FloatHasInc() override;
  double FloatInc() override;
  void VisitRefs(const RefVisitor& visit) override {
    Node::VisitRefs(visit);
    core_.VisitRefs(visit);
  }
  std::string_view Unit() const override { return unit_; }

 protected:
  EAccessMode OwnAccessMode() override { return core_.Access(*this); }

 private:
  ConverterCore core_;
};

// <IntConverter>: the same for an integer, in integer arithmetic.
class IntConverterNode final : public IntegerBase {
 public:
  IntConverterNode(NodeMap& map, const NodeDefinition& definition);
  std::int64_t EvalInt(bool ignoreCache) override;
  void StoreInt(std::int64_t value) override;
  std::int64_t IntMin() override;
  std::int64_t IntMax() override;
  void VisitRefs(const RefVisitor& visit) override {
    Node::VisitRefs(visit);
    core_.VisitRefs(visit);
  }

 protected:
  EAccessMode OwnAccessMode() override { return core_.Access(*this); }

 private:
  ConverterCore core_;
};

}  // namespace impl
}  // namespace GenApi

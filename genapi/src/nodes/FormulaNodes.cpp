#include "nodes/FormulaNodes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GenICam/Exceptions.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

namespace {
double AsDouble(const formula::Value& value) {
  return value.isFloat ? value.f : static_cast<double>(value.i);
}
std::int64_t AsInt(const formula::Value& value) {
  return value.isFloat ? SaturatingRound(value.f) : value.i;
}
bool Less(const formula::Value& a, const formula::Value& b) {
  if (!a.isFloat && !b.isFloat) return a.i < b.i;
  return AsDouble(a) < AsDouble(b);
}
constexpr std::size_t kTo = 0;
constexpr std::size_t kFrom = 1;
}  // namespace

double SwissKnifeNode::EvalFloat(bool ignoreCache) {
  FormulaValues values(formulas_.Count());
  return formulas_.EvaluateFloat(*this, formula_, values.Data(), ignoreCache);
}

std::int64_t IntSwissKnifeNode::EvalInt(bool ignoreCache) {
  FormulaValues values(formulas_.Count());
  return formulas_.EvaluateInteger(*this, formula_, values.Data(), ignoreCache);
}

void ConverterCore::Load(Node& owner, const NodeDefinition& definition, bool integerArithmetic) {
  integer_ = integerArithmetic;
  formulas_.Load(owner, definition, integerArithmetic, {"TO", "FROM"});
  from_ = formulas_.Declare(definition, "FormulaFrom");
  to_ = formulas_.Declare(definition, "FormulaTo");
  if (definition.Has("pValue")) pValue_.name = definition.Text("pValue");
  slope_ = ParseSlope(definition.Text("Slope"), Automatic);
  linear_ = ParseYesNo(definition.Text("IsLinear")).value_or(false);
}

void ConverterCore::VisitRefs(const Node::RefVisitor& visit) {
  formulas_.VisitRefs(visit);
  visit(pValue_, RefRole::Value);
}

Node& ConverterCore::Target(Node& owner) const {
  if (!pValue_) owner.ThrowRuntime("has no pValue");
  Node& target = pValue_.Get(owner);
  if (!target.IsNumeric())
    owner.ThrowRuntime("its pValue " + QuoteText(target.Name()) + " is not a number");
  return target;
}

EAccessMode ConverterCore::Access(Node&) const {
  if (!pValue_) return NA;
  return Node::Limited(Node::PassedAccess(pValue_), formulas_.VariablesAccess());
}

formula::Value ConverterCore::TargetValue(Node& owner, bool ignoreCache) const {
  Node& target = Target(owner);
  return target.IsFloatValued() ? formula::Value::Float(target.EvalFloat(ignoreCache))
                                : formula::Value::Int(target.EvalInt(ignoreCache));
}

double ConverterCore::FromFloat(Node& owner, const formula::Value& to, bool ignoreCache) const {
  FormulaValues values(formulas_.Count());
  values.Data()[formulas_.ExtraIndex(kTo)] = to;
  values.Data()[formulas_.ExtraIndex(kFrom)] = formula::Value::Int(0);
  return formulas_.EvaluateFloat(owner, from_, values.Data(), ignoreCache);
}

std::int64_t ConverterCore::FromInt(Node& owner, const formula::Value& to, bool ignoreCache) const {
  FormulaValues values(formulas_.Count());
  values.Data()[formulas_.ExtraIndex(kTo)] = to;
  values.Data()[formulas_.ExtraIndex(kFrom)] = formula::Value::Int(0);
  return formulas_.EvaluateInteger(owner, from_, values.Data(), ignoreCache);
}

formula::Value ConverterCore::To(Node& owner, const formula::Value& from) const {
  FormulaValues values(formulas_.Count());
  values.Data()[formulas_.ExtraIndex(kTo)] = formula::Value::Int(0);
  values.Data()[formulas_.ExtraIndex(kFrom)] = from;
  if (integer_)
    return formula::Value::Int(formulas_.EvaluateInteger(owner, to_, values.Data(), false));
  return formula::Value::Float(formulas_.EvaluateFloat(owner, to_, values.Data(), false));
}

void ConverterCore::StoreTarget(Node& owner, const formula::Value& raw) const {
  Node& target = Target(owner);
  // Bounds that could not be mapped judged nothing: the pValue's own judge the raw value. So
  // do they when the mapped ends cannot be computed (a write without verification never
  // asked for them).
  bool judged = false;
  if (slope_ != Varying) {
    try {
      formula::Value low, high;
      judged = Bounds(owner, low, high);
    } catch (const GenICam::GenericException&) {
    }
  }
  if (target.IsFloatValued()) {
    if (!judged)
      if (auto* bounded = dynamic_cast<FloatBase*>(&target)) bounded->CheckRange(AsDouble(raw));
    target.StoreFloat(AsDouble(raw));
  } else {
    if (!judged)
      if (auto* bounded = dynamic_cast<IntegerBase*>(&target)) bounded->CheckRange(AsInt(raw));
    target.StoreInt(AsInt(raw));
  }
}

bool ConverterCore::Bounds(Node& owner, formula::Value& low, formula::Value& high) const {
  // A formula of no known direction may map the pValue's ends anywhere, even onto one value:
  // the node then takes any value of its type and the pValue judges the converted one.
  if (integer_) {
    low = formula::Value::Int(std::numeric_limits<std::int64_t>::min());
    high = formula::Value::Int(std::numeric_limits<std::int64_t>::max());
  } else {
    low = formula::Value::Float(-std::numeric_limits<double>::max());
    high = formula::Value::Float(std::numeric_limits<double>::max());
  }
  if (slope_ == Varying) return false;
  Node& target = Target(owner);
  formula::Value min, max;
  if (target.IsFloatValued()) {
    min = formula::Value::Float(target.FloatMin());
    max = formula::Value::Float(target.FloatMax());
  } else {
    min = formula::Value::Int(target.IntMin());
    max = formula::Value::Int(target.IntMax());
  }
  auto from = [&](const formula::Value& to) {
    return integer_ ? formula::Value::Int(FromInt(owner, to, false))
                    : formula::Value::Float(FromFloat(owner, to, false));
  };
  formula::Value fromMin = from(min), fromMax = from(max);
  ESlope slope = slope_;
  if (slope == Automatic) {
    // Told by the ends; ends that meet while the pValue's do not tell nothing.
    if (Less(fromMin, fromMax))
      slope = Increasing;
    else if (Less(fromMax, fromMin))
      slope = Decreasing;
    else if (Less(min, max))
      return false;
    else
      slope = Increasing;
  }
  if (slope == Decreasing) std::swap(fromMin, fromMax);
  if (Less(fromMax, fromMin)) return false;  // the formula contradicts its Slope
  low = fromMin;
  high = fromMax;
  return true;
}

bool ConverterCore::HasInc() const {
  return linear_ && pValue_.node && pValue_.node->IsNumeric() && pValue_.node->FloatHasInc();
}

double ConverterCore::Inc(Node& owner) const {
  // The pValue's step mapped through the formula, from its minimum when it has one.
  Node& target = Target(owner);
  formula::Value anchor, next;
  if (target.IsFloatValued()) {
    double min = target.FloatMin();
    double step = target.FloatInc();
    if (!std::isfinite(min) || min == -std::numeric_limits<double>::max()) min = 0.0;
    anchor = formula::Value::Float(min);
    next = formula::Value::Float(min + step);
  } else {
    std::int64_t min = target.IntMin();
    std::int64_t step = std::max<std::int64_t>(target.IntInc(), 1);
    if (min == std::numeric_limits<std::int64_t>::min()) min = 0;
    if (min > std::numeric_limits<std::int64_t>::max() - step) min -= step;
    anchor = formula::Value::Int(min);
    next = formula::Value::Int(min + step);
  }
  return std::fabs(FromFloat(owner, next, false) - FromFloat(owner, anchor, false));
}

ConverterNode::ConverterNode(NodeMap& map, const NodeDefinition& definition)
    : FloatBase(map, definition) {
  core_.Load(*this, definition, false);
}

double ConverterNode::EvalFloat(bool ignoreCache) {
  return core_.FromFloat(*this, core_.TargetValue(*this, ignoreCache), ignoreCache);
}

void ConverterNode::StoreFloat(double value) {
  core_.StoreTarget(*this, core_.To(*this, formula::Value::Float(value)));
}

double ConverterNode::FloatMin() {
  formula::Value low, high;
  core_.Bounds(*this, low, high);
  return AsDouble(low);
}

double ConverterNode::FloatMax() {
  formula::Value low, high;
  core_.Bounds(*this, low, high);
  return AsDouble(high);
}

bool ConverterNode::FloatHasInc() {
  return core_.HasInc();
}

double ConverterNode::FloatInc() {
  return core_.Inc(*this);
}

IntConverterNode::IntConverterNode(NodeMap& map, const NodeDefinition& definition)
    : IntegerBase(map, definition) {
  core_.Load(*this, definition, true);
}

std::int64_t IntConverterNode::EvalInt(bool ignoreCache) {
  return core_.FromInt(*this, core_.TargetValue(*this, ignoreCache), ignoreCache);
}

void IntConverterNode::StoreInt(std::int64_t value) {
  core_.StoreTarget(*this, core_.To(*this, formula::Value::Int(value)));
}

std::int64_t IntConverterNode::IntMin() {
  formula::Value low, high;
  core_.Bounds(*this, low, high);
  return AsInt(low);
}

std::int64_t IntConverterNode::IntMax() {
  formula::Value low, high;
  core_.Bounds(*this, low, high);
  return AsInt(high);
}

}  // namespace impl
}  // namespace GenApi

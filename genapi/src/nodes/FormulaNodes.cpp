#include "nodes/FormulaNodes.h"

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
  if (EAccessMode mode = formulas_.VariablesAccess(); mode != RW) return mode;
  return Node::PassedAccess(pValue_);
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
  if (target.IsFloatValued())
    target.StoreFloat(AsDouble(raw));
  else
    target.StoreInt(AsInt(raw));
}

void ConverterCore::Bounds(Node& owner, formula::Value& low, formula::Value& high) const {
  Node& target = Target(owner);
  formula::Value min, max;
  if (target.IsFloatValued()) {
    min = formula::Value::Float(target.FloatMin());
    max = formula::Value::Float(target.FloatMax());
  } else {
    min = formula::Value::Int(target.IntMin());
    max = formula::Value::Int(target.IntMax());
  }
  if (integer_) {
    low = formula::Value::Int(FromInt(owner, min, false));
    high = formula::Value::Int(FromInt(owner, max, false));
  } else {
    low = formula::Value::Float(FromFloat(owner, min, false));
    high = formula::Value::Float(FromFloat(owner, max, false));
  }
  bool swap =
      slope_ == Decreasing || ((slope_ == Automatic || slope_ == Varying) && Less(high, low));
  if (swap) std::swap(low, high);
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

#include "nodes/FloatBase.h"

#include <cmath>

#include "nodemap/NodeMap.h"
#include "nodes/IntegerBase.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

FloatBase::FloatBase(NodeMap& map, const Spec& spec) : Node(map, spec) {
  unit_ = spec.Text("Unit");
  if (auto text = spec.Text("Representation"); !text.empty())
    representation_ = ParseRepresentation(text);
  if (auto text = spec.Text("DisplayNotation"); !text.empty()) {
    if (EqualsNoCase(text, "Fixed"))
      displayNotation_ = fnFixed;
    else if (EqualsNoCase(text, "Scientific"))
      displayNotation_ = fnScientific;
  }
  displayPrecision_ = IntElement(spec, "DisplayPrecision", 6);
}

std::int64_t FloatBase::EvalInt(bool ignoreCache) {
  return SaturatingRound(EvalFloat(ignoreCache));
}
std::int64_t FloatBase::IntMin() {
  return SaturatingTrunc(std::ceil(FloatMin()));
}
std::int64_t FloatBase::IntMax() {
  return SaturatingTrunc(std::floor(FloatMax()));
}

void FloatBase::CheckRange(double value) {
  if (std::isnan(value)) ThrowRange("value is not a number");
  double min = FloatMin();
  double max = FloatMax();
  if (value < min)
    ThrowRange("value " + FormatFloat(value) + " is below the minimum " + FormatFloat(min));
  if (value > max)
    ThrowRange("value " + FormatFloat(value) + " is above the maximum " + FormatFloat(max));
}

void FloatBase::SetValue(double Value, bool Verify) {
  Scope scope(Map());
  RequireWritable();
  if (Verify) CheckRange(Value);
  StoreFloat(Value);
}

double FloatBase::GetValue(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  double value = EvalFloat(IgnoreCache);
  if (Verify) CheckRange(value);
  return value;
}

namespace {
void RequireAvailable(Node& node) {
  EAccessMode mode = node.Access();
  if (mode == NI || mode == NA)
    node.ThrowAccess(std::string("not available (access mode ") + AccessModeName(mode) + ")");
}
}  // namespace

double FloatBase::GetMin() {
  Scope scope(Map());
  RequireAvailable(*this);
  return FloatMin();
}

double FloatBase::GetMax() {
  Scope scope(Map());
  RequireAvailable(*this);
  return FloatMax();
}

bool FloatBase::HasInc() {
  Scope scope(Map());
  return FloatHasInc();
}

double FloatBase::GetInc() {
  Scope scope(Map());
  RequireAvailable(*this);
  if (!FloatHasInc()) ThrowLogic("has no increment");
  return FloatInc();
}

double_autovector_t FloatBase::GetListOfValidValues(bool) {
  return {};
}

ERepresentation FloatBase::GetRepresentation() {
  Scope scope(Map());
  ERepresentation representation = Representation();
  return representation == _UndefinedRepresentation ? PureNumber : representation;
}

gcstring FloatBase::ToString(bool Verify, bool IgnoreCache) {
  return gcstring(FormatFloat(GetValue(Verify, IgnoreCache)));
}

void FloatBase::FromString(const gcstring& ValueStr, bool Verify) {
  auto value = ParseFloat(ValueStr);
  if (!value) ThrowArgument("'" + std::string(ValueStr) + "' is not a number");
  SetValue(*value, Verify);
}

}  // namespace impl
}  // namespace GenApi

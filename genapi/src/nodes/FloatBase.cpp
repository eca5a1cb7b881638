#include "nodes/FloatBase.h"

#include <cmath>

#include "nodemap/NodeMap.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

FloatBase::FloatBase(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  unit_ = definition.Text("Unit");
  representation_ =
      ParseRepresentation(definition.Text("Representation"), _UndefinedRepresentation);
  displayNotation_ = ParseDisplayNotation(definition.Text("DisplayNotation"), fnAutomatic);
  displayPrecision_ = IntElement(definition, "DisplayPrecision", 6);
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

double FloatBase::GetMin() {
  Scope scope(Map());
  RequireAvailable();
  return FloatMin();
}

double FloatBase::GetMax() {
  Scope scope(Map());
  RequireAvailable();
  return FloatMax();
}

bool FloatBase::HasInc() {
  Scope scope(Map());
  return FloatHasInc();
}

double FloatBase::GetInc() {
  Scope scope(Map());
  RequireAvailable();
  if (!FloatHasInc()) ThrowLogic("has no increment");
  return FloatInc();
}

double_autovector_t FloatBase::GetListOfValidValues(bool) {
  return {};
}

gcstring FloatBase::GetUnit() const {
  Scope scope(Map());
  return gcstring(std::string(Unit()));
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

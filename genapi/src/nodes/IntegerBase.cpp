#include "nodes/IntegerBase.h"

#include <cstdio>

#include "nodemap/NodeMap.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

IntegerBase::IntegerBase(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  unit_ = definition.Text("Unit");
  representation_ =
      ParseRepresentation(definition.Text("Representation"), _UndefinedRepresentation);
}

ERepresentation IntegerBase::Representation() {
  return representation_;
}

void IntegerBase::CheckRange(std::int64_t value) {
  std::int64_t min = IntMin();
  std::int64_t max = IntMax();
  if (value < min)
    ThrowRange("value " + std::to_string(value) + " is below the minimum " + std::to_string(min));
  if (value > max)
    ThrowRange("value " + std::to_string(value) + " is above the maximum " + std::to_string(max));
  std::int64_t inc = IntInc();
  if (inc > 1) {
    // value >= min, so the difference is exact in unsigned arithmetic.
    std::uint64_t offset = static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(min);
    if (offset % static_cast<std::uint64_t>(inc) != 0)
      ThrowRange("value " + std::to_string(value) + " is not the minimum " + std::to_string(min) +
                 " plus a multiple of the increment " + std::to_string(inc));
  }
}

void IntegerBase::SetValue(std::int64_t Value, bool Verify) {
  Scope scope(Map());
  RequireWritable();
  if (Verify) CheckRange(Value);
  StoreInt(Value);
}

std::int64_t IntegerBase::GetValue(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  std::int64_t value = EvalInt(IgnoreCache);
  if (Verify) CheckRange(value);
  return value;
}

std::int64_t IntegerBase::GetMin() {
  Scope scope(Map());
  RequireAvailable();
  return IntMin();
}

std::int64_t IntegerBase::GetMax() {
  Scope scope(Map());
  RequireAvailable();
  return IntMax();
}

std::int64_t IntegerBase::GetInc() {
  Scope scope(Map());
  RequireAvailable();
  return IntInc();
}

int64_autovector_t IntegerBase::GetListOfValidValues(bool) {
  return {};
}

gcstring IntegerBase::GetUnit() const {
  Scope scope(Map());
  return gcstring(std::string(Unit()));
}

ERepresentation IntegerBase::GetRepresentation() {
  Scope scope(Map());
  ERepresentation representation = Representation();
  return representation == _UndefinedRepresentation ? PureNumber : representation;
}

gcstring IntegerBase::ToString(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  std::int64_t value = GetValue(Verify, IgnoreCache);
  if (Representation() == HexNumber) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "0x%llX",
                  static_cast<unsigned long long>(static_cast<std::uint64_t>(value)));
    return gcstring(buffer);
  }
  return gcstring(std::to_string(value));
}

void IntegerBase::FromString(const gcstring& ValueStr, bool Verify) {
  auto value = ParseInt(ValueStr);
  if (!value) {
    auto real = ParseFloat(ValueStr);
    if (!real) ThrowArgument("'" + std::string(ValueStr) + "' is not an integer");
    value = SaturatingRound(*real);
  }
  SetValue(*value, Verify);
}

}  // namespace impl
}  // namespace GenApi

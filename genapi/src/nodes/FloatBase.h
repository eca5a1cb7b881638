#pragma once

#include <cstdint>
#include <string_view>

#include "GenApi/IFloat.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

// IFloat on top of the engine hooks (EvalFloat, StoreFloat, FloatMin, FloatMax, Inc).
class FloatBase : public Node, public IFloat {
 public:
  FloatBase(NodeMap& map, const NodeDefinition& definition);

  // IFloat
  void SetValue(double Value, bool Verify = true) override;
  double GetValue(bool Verify = false, bool IgnoreCache = false) override;
  double GetMin() override;
  double GetMax() override;
  bool HasInc() override;
  EIncMode GetIncMode() override { return HasInc() ? fixedIncrement : noIncrement; }
  double GetInc() override;
  double_autovector_t GetListOfValidValues(bool Bounded = true) override;
  ERepresentation GetRepresentation() override;
  gcstring GetUnit() const override;
  EDisplayNotation GetDisplayNotation() const override { return displayNotation_; }
  std::int64_t GetDisplayPrecision() const override { return displayPrecision_; }

  // IValue
  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return false; }

  EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }
  bool IsNumeric() const override { return true; }
  bool IsFloatValued() const override { return true; }
  std::int64_t EvalInt(bool ignoreCache) override;
  void StoreInt(std::int64_t value) override { StoreFloat(static_cast<double>(value)); }
  ERepresentation Representation() override { return representation_; }
  std::string_view Unit() const override { return unit_; }
  std::int64_t IntMin() override;
  std::int64_t IntMax() override;

  // Increment of the value, when it has one (hook for the kinds; none by default).
  bool FloatHasInc() override { return false; }
  double FloatInc() override { return 0.0; }

  void CheckRange(double value);

 protected:
  std::string_view unit_;
  ERepresentation representation_ = _UndefinedRepresentation;
  EDisplayNotation displayNotation_ = fnAutomatic;
  std::int64_t displayPrecision_ = 6;
};

}  // namespace impl
}  // namespace GenApi

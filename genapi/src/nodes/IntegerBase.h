#pragma once

#include <cstdint>
#include <string_view>

#include "GenApi/IInteger.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

// IInteger on top of the engine hooks (EvalInt, StoreInt, IntMin, IntMax, IntInc): access
// checks, range checks and text conversion, each public call under the map's lock.
class IntegerBase : public Node, public IInteger {
 public:
  IntegerBase(NodeMap& map, const NodeDefinition& definition);

  // IInteger
  void SetValue(std::int64_t Value, bool Verify = true) override;
  std::int64_t GetValue(bool Verify = false, bool IgnoreCache = false) override;
  std::int64_t GetMin() override;
  std::int64_t GetMax() override;
  bool HasInc() override { return true; }
  EIncMode GetIncMode() override { return fixedIncrement; }
  std::int64_t GetInc() override;
  int64_autovector_t GetListOfValidValues(bool Bounded = true) override;
  ERepresentation GetRepresentation() override;
  gcstring GetUnit() const override;

  // IValue
  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return false; }

  EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }
  bool IsNumeric() const override { return true; }
  ERepresentation Representation() override;
  std::string_view Unit() const override { return unit_; }

  // Raises OutOfRangeException unless min <= value <= max and value - min is a multiple of inc.
  void CheckRange(std::int64_t value);

 protected:
  std::string_view unit_;
  ERepresentation representation_ = _UndefinedRepresentation;
};

}  // namespace impl
}  // namespace GenApi

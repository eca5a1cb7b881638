#pragma once

#include <vector>

#include "nodes/IntegerBase.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// <Integer>: a literal, a pValue or a selector-indexed value, with its own or its pValue's
// bounds, and value copies written along.
class IntegerNode final : public IntegerBase {
 public:
  IntegerNode(NodeMap& map, const NodeDefinition& definition);

  std::int64_t EvalInt(bool ignoreCache) override { return value_.Int(*this, ignoreCache); }
  void StoreInt(std::int64_t value) override;
  std::int64_t IntMin() override;
  std::int64_t IntMax() override;
  std::int64_t IntInc() override;
  ERepresentation Representation() override;
  std::string_view Unit() const override;
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override { return value_.Access(*this); }

 private:
  ValueSource value_;
  Operand min_, max_, inc_;
  std::vector<NodeRef> copies_;
  std::vector<NodeRef> selected_;
};

}  // namespace impl
}  // namespace GenApi

#pragma once

#include <vector>

#include "nodes/FloatBase.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// <Float>: like <Integer>, in floating point.
class FloatNode final : public FloatBase {
 public:
  FloatNode(NodeMap& map, const NodeDefinition& definition);

  double EvalFloat(bool ignoreCache) override { return value_.Float(*this, ignoreCache); }
  void StoreFloat(double value) override;
  double FloatMin() override;
  double FloatMax() override;
  bool FloatHasInc() override;
  double FloatInc() override;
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

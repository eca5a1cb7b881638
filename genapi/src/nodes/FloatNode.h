#pragma once

#include "nodes/FloatBase.h"
#include "nodes/SourcedNumber.h"

namespace GenApi {
namespace impl {

// <Float>: like <Integer>, in floating point.
class FloatNode final : public SourcedNumber<FloatBase> {
 public:
  FloatNode(NodeMap& map, const NodeDefinition& definition);

  double EvalFloat(bool ignoreCache) override { return value_.Float(*this, ignoreCache); }
  void StoreFloat(double value) override;
  double FloatMin() override;
  double FloatMax() override;
  bool FloatHasInc() override;
  double FloatInc() override;
};

}  // namespace impl
}  // namespace GenApi

#pragma once

#include "nodes/FloatBase.h"
#include "nodes/RegisterBacked.h"

namespace GenApi {
namespace impl {

// <FloatReg>: an IEEE 754 single (4 bytes) or double (8 bytes) in a register.
class FloatRegNode final : public RegisterBacked<FloatBase> {
 public:
  FloatRegNode(NodeMap& map, const NodeDefinition& definition);

  double EvalFloat(bool ignoreCache) override;
  void StoreFloat(double value) override;
  double FloatMin() override;
  double FloatMax() override;

 private:
  EEndianess endianess_ = LittleEndian;
};

}  // namespace impl
}  // namespace GenApi

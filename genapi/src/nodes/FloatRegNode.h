#pragma once

#include "nodes/FloatBase.h"
#include "nodes/RegisterAccess.h"

namespace GenApi {
namespace impl {

// <FloatReg>: an IEEE 754 single (4 bytes) or double (8 bytes) in a register.
class FloatRegNode final : public FloatBase {
 public:
  FloatRegNode(NodeMap& map, const NodeDefinition& definition);

  double EvalFloat(bool ignoreCache) override;
  void StoreFloat(double value) override;
  bool IsValueCacheValid() const override { return reg_.CacheValid(); }
  void VisitRefs(const RefVisitor& visit) override;
  void Linked() override { reg_.Linked(); }
  bool OwnVolatile() const override { return reg_.Caching() == NoCache; }
  void DropCaches() override {
    Node::DropCaches();
    reg_.Drop();
  }

 protected:
  EAccessMode OwnAccessMode() override { return reg_.Access(); }

 private:
  RegisterAccess reg_;
  EEndianess endianess_ = LittleEndian;
};

}  // namespace impl
}  // namespace GenApi

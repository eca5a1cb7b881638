#pragma once

#include <vector>

#include "GenApi/IBoolean.h"
#include "nodes/Node.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// <Boolean>: true when its value equals OnValue, false when it equals OffValue.
class BooleanNode final : public Node, public IBoolean {
 public:
  BooleanNode(NodeMap& map, const NodeDefinition& definition);

  void SetValue(bool Value, bool Verify = true) override;
  bool GetValue(bool Verify = false, bool IgnoreCache = false) override;
  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return false; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIBoolean; }

  bool IsNumeric() const override { return true; }
  std::int64_t EvalInt(bool ignoreCache) override { return Eval(ignoreCache) ? 1 : 0; }
  void StoreInt(std::int64_t value) override { Store(value != 0); }
  std::int64_t IntMin() override { return 0; }
  std::int64_t IntMax() override { return 1; }
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override { return value_.Access(*this); }

 private:
  bool Eval(bool ignoreCache);
  void Store(bool value);

  ValueSource value_;
  std::int64_t onValue_ = 1;
  std::int64_t offValue_ = 0;
  std::vector<NodeRef> copies_;
  std::vector<NodeRef> selected_;
};

}  // namespace impl
}  // namespace GenApi

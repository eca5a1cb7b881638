#pragma once

#include "GenApi/ICommand.h"
#include "nodes/Node.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// <Command>: writes CommandValue to its pValue; done once the pValue no longer reads back
// the command value.
class CommandNode final : public Node, public ICommand {
 public:
  CommandNode(NodeMap& map, const NodeDefinition& definition);

  void Execute(bool Verify = true) override;
  bool IsDone(bool Verify = true) override;
  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return false; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfICommand; }
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override;

 private:
  ValueSource value_;
  Operand command_;
};

}  // namespace impl
}  // namespace GenApi

#include "nodes/CommandNode.h"

#include "nodemap/NodeMap.h"

namespace GenApi {
namespace impl {

CommandNode::CommandNode(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  value_.Load(*this, definition, false);
  command_ = Operand::Read(*this, definition, "CommandValue", "pCommandValue", false);
}

EAccessMode CommandNode::OwnAccessMode() {
  EAccessMode command = command_.ref ? InputLimit(command_.ref) : command_.Present() ? RW : NA;
  return Limited(value_.Access(*this), command);
}

void CommandNode::Execute(bool) {
  Scope scope(Map());
  RequireWritable();
  if (!command_.Present()) ThrowRuntime("has neither CommandValue nor pCommandValue");
  value_.StoreInt(*this, command_.Int(*this, false));
}

bool CommandNode::IsDone(bool) {
  Scope scope(Map());
  RequireAvailable();
  Node* target = value_.Target(*this, false);
  // A literal or write-only command cannot be watched: it counts as done at once.
  if (!target || !target->Readable()) return true;
  // Asks the device, not the cache, which still holds the command value just written. A
  // changed reading notifies the command's dependents.
  return target->EvalInt(true) != command_.Int(*this, false);
}

gcstring CommandNode::ToString(bool Verify, bool) {
  return IsDone(Verify) ? "1" : "0";
}

void CommandNode::FromString(const gcstring&, bool Verify) {
  Execute(Verify);
}

void CommandNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  value_.VisitRefs(visit);
  visit(command_.ref, RefRole::Value);
}

}  // namespace impl
}  // namespace GenApi

#include "nodes/BooleanNode.h"

#include "nodemap/NodeMap.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

BooleanNode::BooleanNode(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  value_.Load(*this, definition, false);
  onValue_ = IntElement(definition, "OnValue", 1);
  offValue_ = IntElement(definition, "OffValue", 0);
  copies_ = ReadRefs(definition, "pValueCopy");
  selected_ = ReadRefs(definition, "pSelected");
}

bool BooleanNode::Eval(bool ignoreCache) {
  std::int64_t value = value_.Int(*this, ignoreCache);
  if (value == onValue_) return true;
  if (value == offValue_) return false;
  ThrowRuntime("value " + std::to_string(value) + " is neither its OnValue " +
               std::to_string(onValue_) + " nor its OffValue " + std::to_string(offValue_));
}

void BooleanNode::Store(bool value) {
  std::int64_t raw = value ? onValue_ : offValue_;
  value_.StoreInt(*this, raw);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreInt(raw);
}

void BooleanNode::SetValue(bool Value, bool) {
  Scope scope(Map());
  RequireWritable();
  Store(Value);
}

bool BooleanNode::GetValue(bool, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  return Eval(IgnoreCache);
}

gcstring BooleanNode::ToString(bool Verify, bool IgnoreCache) {
  return GetValue(Verify, IgnoreCache) ? "true" : "false";
}

void BooleanNode::FromString(const gcstring& ValueStr, bool Verify) {
  auto value = ParseYesNo(ValueStr);
  if (!value) ThrowArgument("'" + std::string(ValueStr) + "' is not a boolean");
  SetValue(*value, Verify);
}

void BooleanNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  value_.VisitRefs(visit);
  for (NodeRef& copy : copies_) visit(copy, RefRole::Copy);
  for (NodeRef& selected : selected_) visit(selected, RefRole::Selected);
}

}  // namespace impl
}  // namespace GenApi

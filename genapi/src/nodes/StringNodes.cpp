#include "nodes/StringNodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "nodemap/NodeMap.h"
#include "util/Quote.h"

namespace GenApi {
namespace impl {

void StringBase::SetValue(const gcstring& Value, bool) {
  Scope scope(Map());
  RequireWritable();
  // Too long a text would be cut by the register: refused whatever Verify says.
  std::int64_t max = MaxLength();
  if (static_cast<std::uint64_t>(Value.size()) > static_cast<std::uint64_t>(max))
    ThrowArgument("text of " + std::to_string(Value.size()) + " bytes is longer than the maximum " +
                  std::to_string(max));
  StoreString(Value);
}

gcstring StringBase::GetValue(bool, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  return gcstring(EvalString(IgnoreCache));
}

std::int64_t StringBase::GetMaxLength() {
  Scope scope(Map());
  return MaxLength();
}

StringNode::StringNode(NodeMap& map, const NodeDefinition& definition)
    : StringBase(map, definition) {
  hasValue_ = definition.Has("Value");
  value_ = std::string(definition.Text("Value"));
  ReadRef(definition, "pValue", pValue_);
}

StringBase* StringNode::Target() {
  if (!pValue_) return nullptr;
  auto* target = dynamic_cast<StringBase*>(&pValue_.Get(*this));
  if (!target) ThrowRuntime("its pValue " + QuoteText(pValue_.name) + " is not a string");
  return target;
}

std::string StringNode::EvalString(bool ignoreCache) {
  if (StringBase* target = Target()) return target->EvalString(ignoreCache);
  return value_;
}

void StringNode::StoreString(const std::string& value) {
  if (StringBase* target = Target()) {
    target->StoreString(value);
    return;
  }
  value_ = value;
  Map().NotifyChanged(*this);
}

std::int64_t StringNode::MaxLength() {
  if (StringBase* target = Target()) return target->MaxLength();
  return std::numeric_limits<std::int64_t>::max();
}

EAccessMode StringNode::OwnAccessMode() {
  if (pValue_) {
    // Neither an undefined name nor a node that is not a string can give a text.
    if (!dynamic_cast<StringBase*>(pValue_.node)) return NI;
    return pValue_.node->Access();
  }
  // Like a number without a value source: nothing to read or write.
  return hasValue_ ? RW : NA;
}

void StringNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  visit(pValue_, RefRole::Value);
}

StringRegNode::StringRegNode(NodeMap& map, const NodeDefinition& definition,
                             EAccessMode defaultMode)
    : RegisterBacked(map, definition) {
  reg_.Load(*this, definition, defaultMode, 0);
}

std::string StringRegNode::EvalString(bool ignoreCache) {
  const std::vector<std::uint8_t>& bytes = reg_.Read(ignoreCache);
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return std::string(bytes.begin(), end);
}

void StringRegNode::StoreString(const std::string& value) {
  std::int64_t length = reg_.Length(false);
  if (length < 0 || length > RegisterAccess::kMaxLength)
    ThrowRuntime("register length " + std::to_string(length) + " is out of range");
  if (static_cast<std::uint64_t>(value.size()) > static_cast<std::uint64_t>(length))
    ThrowArgument("text of " + std::to_string(value.size()) +
                  " bytes is longer than the register's " + std::to_string(length) + " bytes");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length), 0);
  if (!value.empty()) std::memcpy(bytes.data(), value.data(), value.size());
  reg_.Write(bytes.data(), length);
}

}  // namespace impl
}  // namespace GenApi

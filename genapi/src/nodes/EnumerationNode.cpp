#include "nodes/EnumerationNode.h"

#include "nodemap/NodeMap.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

EnumEntryNode::EnumEntryNode(NodeMap& map, const NodeDefinition& definition,
                             std::string_view enumerationName)
    : Node(map, definition), entryName_(definition.name) {
  SetName({"EnumEntry_", enumerationName, "_", definition.name});
  symbolic_ = definition.Has("Symbolic") ? definition.Text("Symbolic") : definition.name;
  value_ = IntElement(definition, "Value", 0);
  numericValue_ = FloatElement(definition, "NumericValue", static_cast<double>(value_));
  if (auto text = definition.Text("IsSelfClearing"); !text.empty())
    selfClearing_ = ParseYesNo(text).value_or(false);
}

gcstring EnumEntryNode::GetDisplayName() const {
  gcstring name = Node::GetDisplayName();
  // Without a DisplayName of its own the entry shows its description name, not the
  // generated node name.
  if (name == Name()) return gcstring(std::string(entryName_));
  return name;
}

void EnumEntryNode::FromString(const gcstring&, bool) {
  ThrowAccess("an enumeration entry is read-only");
}

EnumerationNode::EnumerationNode(NodeMap& map, const NodeDefinition& definition)
    : Node(map, definition) {
  value_.Load(*this, definition, false);
  copies_ = ReadRefs(definition, "pValueCopy");
  selected_ = ReadRefs(definition, "pSelected");
}

void EnumerationNode::AddEntry(EnumEntryNode& entry) {
  entries_.push_back(&entry);
  entryRefs_.push_back(NodeRef{entry.Name(), &entry});
}

EnumEntryNode* EnumerationNode::Find(std::int64_t value) const {
  // Should several entries share a value, the last implemented one names it (the last of all
  // when none is implemented).
  EnumEntryNode* implemented = nullptr;
  EnumEntryNode* any = nullptr;
  for (EnumEntryNode* entry : entries_) {
    if (entry->Value() != value) continue;
    any = entry;
    if (entry->Access() != NI) implemented = entry;
  }
  return implemented ? implemented : any;
}

// Not implemented when no entry is, not available when no entry is.
EAccessMode EnumerationNode::OwnAccessMode() {
  bool implemented = false;
  bool available = false;
  for (EnumEntryNode* entry : entries_) {
    EAccessMode mode = entry->Access();
    implemented = implemented || mode != NI;
    available = available || (mode != NI && mode != NA);
    if (available) break;
  }
  if (!implemented) return NI;
  EAccessMode mode = value_.Access(*this);
  if (mode == NI || mode == NA) return mode;
  return available ? mode : NA;
}

EnumEntryNode* EnumerationNode::Find(std::string_view symbolic) const {
  for (EnumEntryNode* entry : entries_)
    if (entry->Symbolic() == symbolic) return entry;
  return nullptr;
}

void EnumerationNode::GetSymbolics(StringList_t& Symbolics) {
  Scope scope(Map());
  Symbolics.clear();
  for (EnumEntryNode* entry : entries_) {
    EAccessMode mode = entry->Access();
    if (mode != NI && mode != NA) Symbolics.emplace_back(std::string(entry->Symbolic()));
  }
}

void EnumerationNode::GetEntries(NodeList_t& Entries) {
  Entries.assign(entries_.begin(), entries_.end());
}

void EnumerationNode::CheckSelectable(EnumEntryNode& entry) {
  EAccessMode mode = entry.Access();
  if (mode == NI || mode == NA)
    ThrowAccess("entry " + QuoteText(entry.Symbolic()) + " is not available");
}

void EnumerationNode::StoreInt(std::int64_t value) {
  value_.StoreInt(*this, value);
  for (const NodeRef& copy : copies_) copy.Get(*this).StoreInt(value);
}

void EnumerationNode::SetIntValue(std::int64_t Value, bool Verify) {
  Scope scope(Map());
  RequireWritable();
  if (Verify) {
    EnumEntryNode* entry = Find(Value);
    if (!entry) ThrowRange("value " + std::to_string(Value) + " is not the value of an entry");
    CheckSelectable(*entry);
  }
  StoreInt(Value);
}

std::int64_t EnumerationNode::GetIntValue(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  RequireReadable();
  std::int64_t value = EvalInt(IgnoreCache);
  if (Verify && !Find(value))
    ThrowRange("value " + std::to_string(value) + " is not the value of an entry");
  return value;
}

IEnumEntry* EnumerationNode::GetEntryByName(const gcstring& Symbolic) {
  Scope scope(Map());
  return Find(std::string_view(Symbolic));
}

IEnumEntry* EnumerationNode::GetEntry(std::int64_t IntValue) {
  Scope scope(Map());
  return Find(IntValue);
}

IEnumEntry* EnumerationNode::GetCurrentEntry(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  return Find(GetIntValue(Verify, IgnoreCache));
}

gcstring EnumerationNode::ToString(bool Verify, bool IgnoreCache) {
  Scope scope(Map());
  std::int64_t value = GetIntValue(Verify, IgnoreCache);
  EnumEntryNode* entry = Find(value);
  if (!entry) ThrowRuntime("value " + std::to_string(value) + " is not the value of an entry");
  return entry->GetSymbolic();
}

void EnumerationNode::FromString(const gcstring& ValueStr, bool Verify) {
  Scope scope(Map());
  EnumEntryNode* entry = Find(std::string_view(ValueStr));
  if (!entry) ThrowArgument("'" + std::string(ValueStr) + "' is not one of its entries");
  RequireWritable();
  if (Verify) CheckSelectable(*entry);
  StoreInt(entry->Value());
}

void EnumerationNode::VisitRefs(const RefVisitor& visit) {
  Node::VisitRefs(visit);
  value_.VisitRefs(visit);
  for (NodeRef& entry : entryRefs_) visit(entry, RefRole::Value);
  for (NodeRef& copy : copies_) visit(copy, RefRole::Copy);
  for (NodeRef& selected : selected_) visit(selected, RefRole::Selected);
}

}  // namespace impl
}  // namespace GenApi

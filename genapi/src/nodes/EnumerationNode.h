#pragma once

#include <string>
#include <vector>

#include "GenApi/IEnumEntry.h"
#include "GenApi/IEnumeration.h"
#include "nodes/Node.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

// <EnumEntry> inside an <Enumeration>. Its node name is "EnumEntry_<enumeration>_<entry>",
// unique across the map; its symbolic is <Symbolic> or else the entry's own name.
class EnumEntryNode final : public Node, public IEnumEntry {
 public:
  EnumEntryNode(NodeMap& map, const NodeDefinition& definition, std::string_view enumerationName);

  std::int64_t GetValue() override { return value_; }
  gcstring GetSymbolic() const override { return gcstring(std::string(symbolic_)); }
  double GetNumericValue() override { return numericValue_; }
  bool IsSelfClearing() override { return selfClearing_; }
  INode* GetNode() override { return this; }
  gcstring ToString(bool = false, bool = false) override { return GetSymbolic(); }
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return true; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumEntry; }
  gcstring GetDisplayName() const override;

  bool IsNumeric() const override { return true; }
  std::int64_t EvalInt(bool) override { return value_; }
  std::string_view Symbolic() const noexcept { return symbolic_; }
  std::int64_t Value() const noexcept { return value_; }

 protected:
  EAccessMode OwnAccessMode() override { return RO; }

 private:
  std::string_view symbolic_;
  std::string_view entryName_;
  std::int64_t value_ = 0;
  double numericValue_ = 0.0;
  bool selfClearing_ = false;
};

// <Enumeration>: an integer value named by one of its entries.
class EnumerationNode final : public Node, public IEnumeration {
 public:
  EnumerationNode(NodeMap& map, const NodeDefinition& definition);
  void AddEntry(EnumEntryNode& entry);

  void GetSymbolics(StringList_t& Symbolics) override;
  void GetEntries(NodeList_t& Entries) override;
  void SetIntValue(std::int64_t Value, bool Verify = true) override;
  std::int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
  IEnumEntry* GetEntryByName(const gcstring& Symbolic) override;
  IEnumEntry* GetEntry(std::int64_t IntValue) override;
  IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;
  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return false; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }

  bool IsNumeric() const override { return true; }
  std::int64_t EvalInt(bool ignoreCache) override { return value_.Int(*this, ignoreCache); }
  void StoreInt(std::int64_t value) override;
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override;

 private:
  EnumEntryNode* Find(std::int64_t value) const;
  EnumEntryNode* Find(std::string_view symbolic) const;
  void CheckSelectable(EnumEntryNode& entry);

  ValueSource value_;
  std::vector<EnumEntryNode*> entries_;
  std::vector<NodeRef> entryRefs_;
  std::vector<NodeRef> copies_;
  std::vector<NodeRef> selected_;
};

}  // namespace impl
}  // namespace GenApi

#pragma once

#include <cstdint>
#include <string>

#include "GenApi/IString.h"
#include "nodes/Node.h"
#include "nodes/RegisterBacked.h"

namespace GenApi {
namespace impl {

// IString with its checks; the kinds supply the text.
class StringBase : public Node, public IString {
 public:
  using Node::Node;

  void SetValue(const gcstring& Value, bool Verify = true) override;
  gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
  std::int64_t GetMaxLength() override;

  INode* GetNode() override { return this; }
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override {
    return GetValue(Verify, IgnoreCache);
  }
  void FromString(const gcstring& ValueStr, bool Verify = true) override {
    SetValue(ValueStr, Verify);
  }
  bool IsValueCacheValid() const override { return false; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }

  virtual std::string EvalString(bool ignoreCache) = 0;
  virtual void StoreString(const std::string& value) = 0;
  virtual std::int64_t MaxLength() = 0;
};

// <String>: a literal text held by the node, or another string node's.
class StringNode final : public StringBase {
 public:
  StringNode(NodeMap& map, const NodeDefinition& definition);
  std::string EvalString(bool ignoreCache) override;
  void StoreString(const std::string& value) override;
  std::int64_t MaxLength() override;
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override;

 private:
  StringBase* Target();
  std::string value_;
  bool hasValue_ = false;
  NodeRef pValue_;
};

// <StringReg> (and the schema 1.0 <TextDesc>): text in a register, NUL-padded.
class StringRegNode final : public RegisterBacked<StringBase> {
 public:
  StringRegNode(NodeMap& map, const NodeDefinition& definition, EAccessMode defaultMode);
  std::string EvalString(bool ignoreCache) override;
  void StoreString(const std::string& value) override;
  std::int64_t MaxLength() override { return reg_.Length(false); }
};

}  // namespace impl
}  // namespace GenApi

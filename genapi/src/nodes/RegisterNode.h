#pragma once

#include "GenApi/IRegister.h"
#include "nodes/Node.h"
#include "nodes/RegisterAccess.h"

namespace GenApi {
namespace impl {

// <Register>: raw bytes.
class RegisterNode final : public Node, public IRegister {
 public:
  RegisterNode(NodeMap& map, const NodeDefinition& definition);

  void Set(const std::uint8_t* pBuffer, std::int64_t Length, bool Verify = true) override;
  void Get(std::uint8_t* pBuffer, std::int64_t Length, bool Verify = false,
           bool IgnoreCache = false) override;
  std::int64_t GetLength() override;
  std::int64_t GetAddress() override;

  INode* GetNode() override { return this; }
  // Hexadecimal bytes in register order, "0x" first.
  gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
  void FromString(const gcstring& ValueStr, bool Verify = true) override;
  bool IsValueCacheValid() const override { return reg_.CacheValid(); }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }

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
};

}  // namespace impl
}  // namespace GenApi

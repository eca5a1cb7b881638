#pragma once

#include "GenApi/IRegister.h"
#include "nodes/RegisterBacked.h"

namespace GenApi {
namespace impl {

// <Register>: raw bytes.
class RegisterNode final : public RegisterBacked<Node, IRegister> {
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
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIRegister; }
};

}  // namespace impl
}  // namespace GenApi

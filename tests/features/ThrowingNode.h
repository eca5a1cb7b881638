// A node that names a principal interface but offers none and fails every other question, so
// that every feature operation takes its failure path.
#pragma once

#include <GenApi/GenApi.h>

namespace kdga_test {

inline constexpr const char* kNodeFailure = "node failure";

class ThrowingNode final : public GenApi::INode {
 public:
  // `failPrincipal`: GetPrincipalInterfaceType fails as well.
  explicit ThrowingNode(GenApi::EInterfaceType principal, bool failPrincipal = false)
      : principal_(principal), failPrincipal_(failPrincipal) {}

  GenApi::EInterfaceType GetPrincipalInterfaceType() const override;

  GenApi::EAccessMode GetAccessMode() const override;
  GenICam::gcstring GetName(bool FullQualified) const override;
  GenApi::ENameSpace GetNameSpace() const override;
  GenApi::EVisibility GetVisibility() const override;
  GenICam::gcstring GetDisplayName() const override;
  GenICam::gcstring GetDescription() const override;
  GenICam::gcstring GetToolTip() const override;
  GenICam::gcstring GetDocuURL() const override;
  GenICam::gcstring GetEventID() const override;
  GenICam::gcstring GetDeviceName() const override;
  bool IsDeprecated() const override;
  bool IsStreamable() const override;
  bool IsFeature() const override;
  bool IsCachable() const override;
  GenApi::ECachingMode GetCachingMode() const override;
  std::int64_t GetPollingTime() const override;
  void ImposeAccessMode(GenApi::EAccessMode) override;
  void ImposeVisibility(GenApi::EVisibility) override;
  void InvalidateNode() override;
  void GetParents(GenApi::NodeList_t&) const override;
  void GetChildren(GenApi::NodeList_t&) const override;
  GenApi::INode* GetAlias() const override;
  GenApi::INode* GetCastAlias() const override;
  GenApi::INodeMap* GetNodeMap() const override;
  void GetPropertyNames(GenICam::gcstring_vector&) const override;
  bool GetProperty(const GenICam::gcstring&, GenICam::gcstring&, GenICam::gcstring&) const override;
  GenApi::CallbackHandleType RegisterCallback(GenApi::CNodeCallback* callback) override;
  bool DeregisterCallback(GenApi::CallbackHandleType) override;

 private:
  GenApi::EInterfaceType principal_;
  bool failPrincipal_;
};

}  // namespace kdga_test

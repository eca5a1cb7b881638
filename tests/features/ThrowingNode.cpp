#include "ThrowingNode.h"

namespace kdga_test {
namespace {

[[noreturn]] void Fail() {
  throw GenICam::RuntimeException(kNodeFailure);
}

}  // namespace

GenApi::EInterfaceType ThrowingNode::GetPrincipalInterfaceType() const {
  if (failPrincipal_) Fail();
  return principal_;
}

GenApi::EAccessMode ThrowingNode::GetAccessMode() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetName(bool) const {
  Fail();
}
GenApi::ENameSpace ThrowingNode::GetNameSpace() const {
  Fail();
}
GenApi::EVisibility ThrowingNode::GetVisibility() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetDisplayName() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetDescription() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetToolTip() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetDocuURL() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetEventID() const {
  Fail();
}
GenICam::gcstring ThrowingNode::GetDeviceName() const {
  Fail();
}
bool ThrowingNode::IsDeprecated() const {
  Fail();
}
bool ThrowingNode::IsStreamable() const {
  Fail();
}
bool ThrowingNode::IsFeature() const {
  Fail();
}
bool ThrowingNode::IsCachable() const {
  Fail();
}
GenApi::ECachingMode ThrowingNode::GetCachingMode() const {
  Fail();
}
std::int64_t ThrowingNode::GetPollingTime() const {
  Fail();
}
void ThrowingNode::ImposeAccessMode(GenApi::EAccessMode) {
  Fail();
}
void ThrowingNode::ImposeVisibility(GenApi::EVisibility) {
  Fail();
}
void ThrowingNode::InvalidateNode() {
  Fail();
}
void ThrowingNode::GetParents(GenApi::NodeList_t&) const {
  Fail();
}
void ThrowingNode::GetChildren(GenApi::NodeList_t&) const {
  Fail();
}
GenApi::INode* ThrowingNode::GetAlias() const {
  Fail();
}
GenApi::INode* ThrowingNode::GetCastAlias() const {
  Fail();
}
GenApi::INodeMap* ThrowingNode::GetNodeMap() const {
  Fail();
}
void ThrowingNode::GetPropertyNames(GenICam::gcstring_vector&) const {
  Fail();
}
bool ThrowingNode::GetProperty(const GenICam::gcstring&, GenICam::gcstring&,
                               GenICam::gcstring&) const {
  Fail();
}
GenApi::CallbackHandleType ThrowingNode::RegisterCallback(GenApi::CNodeCallback*) {
  Fail();
}
bool ThrowingNode::DeregisterCallback(GenApi::CallbackHandleType) {
  Fail();
}

}  // namespace kdga_test

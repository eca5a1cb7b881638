#include "GenApi/NodeMapRef.h"

#include "GenICam/Exceptions.h"

namespace GenApi {

CNodeMapRef::CNodeMapRef(const gcstring& DeviceName) : deviceName_(DeviceName) {}
CNodeMapRef::~CNodeMapRef() = default;

void CNodeMapRef::_LoadXMLFromString(const gcstring&) {
  throw GenICam::RuntimeException("the GenICam engine is not built yet");
}
void CNodeMapRef::_LoadXMLFromFile(const gcstring&) {
  throw GenICam::RuntimeException("the GenICam engine is not built yet");
}
void CNodeMapRef::_Destroy() {
  map_.reset();
}

INodeMap& CNodeMapRef::Map() const {
  if (!map_) throw GenICam::AccessException("Node map '" + deviceName_ + "' is not loaded");
  return *map_;
}
void CNodeMapRef::_GetNodes(NodeList_t& Nodes) const {
  Map().GetNodes(Nodes);
}
INode* CNodeMapRef::_GetNode(const gcstring& Name) const {
  return Map().GetNode(Name);
}
bool CNodeMapRef::_Connect(IPort* pPort, const gcstring& PortName) const {
  return Map().Connect(pPort, PortName);
}
bool CNodeMapRef::_Connect(IPort* pPort) const {
  return Map().Connect(pPort);
}
void CNodeMapRef::_InvalidateNodes() const {
  Map().InvalidateNodes();
}
void CNodeMapRef::_Poll(std::int64_t ElapsedTime) {
  Map().Poll(ElapsedTime);
}
INodeMap* CNodeMapRef::_GetNodeMap() const {
  return map_.get();
}

bool Deregister(CallbackHandleType) {
  return false;
}

}  // namespace GenApi

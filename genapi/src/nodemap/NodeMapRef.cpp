#include "GenApi/NodeMapRef.h"

#include <fstream>
#include <sstream>

#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"

namespace GenApi {

CNodeMapRef::CNodeMapRef(const gcstring& DeviceName) : deviceName_(DeviceName) {}
CNodeMapRef::~CNodeMapRef() = default;

void CNodeMapRef::_LoadXMLFromString(const gcstring& XmlText) {
  if (map_)
    throw GenICam::LogicalErrorException("Node map '" + deviceName_ + "' is already loaded");
  auto map = std::make_shared<impl::NodeMap>(deviceName_);
  map->Load(std::string_view(XmlText.data(), XmlText.size()));
  map_ = std::move(map);
}

void CNodeMapRef::_LoadXMLFromFile(const gcstring& FileName) {
  if (map_)
    throw GenICam::LogicalErrorException("Node map '" + deviceName_ + "' is already loaded");
  std::ifstream file(FileName, std::ios::binary);
  if (!file) throw GenICam::RuntimeException("Cannot open the description file '" + FileName + "'");
  std::ostringstream content;
  content << file.rdbuf();
  if (!file && !file.eof())
    throw GenICam::RuntimeException("Cannot read the description file '" + FileName + "'");
  _LoadXMLFromString(gcstring(content.str()));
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

}  // namespace GenApi

#pragma once

#include <cstdint>
#include <memory>

#include "GenApi/INode.h"
#include "GenApi/INodeMap.h"
#include "GenApi/IPort.h"
#include "GenApi/Types.h"

namespace GenApi {

// A handle on one node map. It starts without a map; one load (from text or file) creates
// the map, and a second load raises. Copies share the map; the last one to go releases the
// map and all its nodes (and their callbacks).
class CNodeMapRef {
 public:
  explicit CNodeMapRef(const gcstring& DeviceName = "Device");
  CNodeMapRef(const CNodeMapRef&) = default;
  CNodeMapRef& operator=(const CNodeMapRef&) = default;
  CNodeMapRef(CNodeMapRef&&) noexcept = default;
  CNodeMapRef& operator=(CNodeMapRef&&) noexcept = default;
  ~CNodeMapRef();

  // Parses the description and builds the map. Text after a first NUL byte is ignored.
  // Raises RuntimeException (naming the line or the node) when the description is unusable,
  // LogicalErrorException when the reference already holds a map.
  void _LoadXMLFromString(const gcstring& XmlText);
  void _LoadXMLFromFile(const gcstring& FileName);

  // Drops this reference's share of the map.
  void _Destroy();
  bool _IsLoaded() const noexcept { return static_cast<bool>(map_); }
  gcstring _GetDeviceName() const { return deviceName_; }

  // These raise AccessException when there is no map.
  void _GetNodes(NodeList_t& Nodes) const;
  INode* _GetNode(const gcstring& Name) const;
  bool _Connect(IPort* pPort, const gcstring& PortName) const;
  bool _Connect(IPort* pPort) const;
  void _InvalidateNodes() const;
  void _Poll(std::int64_t ElapsedTime);
  INodeMap* _GetNodeMap() const;

 private:
  INodeMap& Map() const;

  gcstring deviceName_;
  std::shared_ptr<INodeMap> map_;
};

}  // namespace GenApi

#pragma once

#include <cstdint>

#include "GenApi/IPort.h"
#include "GenApi/Lock.h"
#include "GenApi/Types.h"

namespace GenApi {

// A loaded description: every node, their ports and their lock.
class INodeMap {
 public:
  virtual ~INodeMap() = default;
  virtual void GetNodes(NodeList_t& Nodes) const = 0;
  // The node of that name (with or without "Std::"/"Cust::"), or nullptr.
  virtual INode* GetNode(const gcstring& Name) const = 0;
  virtual void InvalidateNodes() const = 0;
  // Connects the port node of that name to pPort; false when there is no such port node.
  virtual bool Connect(IPort* pPort, const gcstring& PortName) const = 0;
  // Connects the port node named "Device".
  virtual bool Connect(IPort* pPort) const = 0;
  virtual gcstring GetDeviceName() const = 0;
  // Advances the polling clock: nodes with a PollingTime whose period ran out are invalidated.
  virtual void Poll(std::int64_t ElapsedTime) = 0;
  virtual CLock& GetLock() const = 0;
  virtual std::uint64_t GetNumNodes() const = 0;
};

}  // namespace GenApi

#pragma once

#include <cstdint>
#include <vector>

#include "GenApi/INodeMap.h"
#include "GenICam/GCString.h"

namespace GenApi {

namespace impl {
class PortNode;
}

// Feeds device events to the port nodes of a node map that carry an EventID. Such a port then
// serves the last delivered event's bytes from address 0 (read-only), whatever else is
// connected to it, and every node on it loses its cache and fires its callbacks, once per
// delivery, on the delivering thread. The adapter indexes the map's event ports when it is
// made; the map must outlive it.
class CEventAdapter {
 public:
  // Raises InvalidArgumentException for a null map or one this engine did not build.
  explicit CEventAdapter(INodeMap* pNodeMap);
  CEventAdapter(const CEventAdapter&) = delete;
  CEventAdapter& operator=(const CEventAdapter&) = delete;
  ~CEventAdapter();

  // Delivers one event's bytes to every port whose EventID (hexadecimal) equals EventID;
  // returns how many ports took it (0 when the description knows no such event).
  std::uint32_t DeliverEvent(std::uint64_t EventID, const void* pData, std::int64_t Length);
  // The same with the ID as hexadecimal text ("9001", "0x9001"); raises
  // InvalidArgumentException for text that is no hexadecimal number.
  std::uint32_t DeliverEvent(const gcstring& EventID, const void* pData, std::int64_t Length);

 private:
  struct Port {
    std::uint64_t id;
    impl::PortNode* node;
  };
  std::vector<Port> ports_;  // sorted by ID
};

// Parses an EventID text: hexadecimal digits with an optional 0x; false when it is none.
bool ParseEventID(const gcstring& Text, std::uint64_t& EventID) noexcept;

}  // namespace GenApi

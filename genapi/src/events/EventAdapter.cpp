#include "GenApi/EventAdapter.h"

#include <algorithm>
#include <string>

#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "nodes/PortNode.h"

namespace GenApi {

bool ParseEventID(const gcstring& Text, std::uint64_t& EventID) noexcept {
  std::string_view text(Text.c_str());
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 16) return false;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  EventID = value;
  return true;
}

CEventAdapter::CEventAdapter(INodeMap* pNodeMap) {
  auto* map = dynamic_cast<impl::NodeMap*>(pNodeMap);
  if (map == nullptr)
    throw GenICam::InvalidArgumentException("CEventAdapter needs a node map of this engine");
  for (const auto& node : map->Nodes()) {
    auto* port = dynamic_cast<impl::PortNode*>(node.get());
    std::uint64_t id = 0;
    // A port whose EventID is no number serves no event.
    if (port != nullptr && ParseEventID(port->GetEventID(), id)) ports_.push_back(Port{id, port});
  }
  std::stable_sort(ports_.begin(), ports_.end(),
                   [](const Port& a, const Port& b) { return a.id < b.id; });
}

CEventAdapter::~CEventAdapter() = default;

std::uint32_t CEventAdapter::DeliverEvent(std::uint64_t EventID, const void* pData,
                                          std::int64_t Length) {
  if (Length < 0 || (pData == nullptr && Length > 0))
    throw GenICam::InvalidArgumentException("event data of negative size or without bytes");
  const auto* data = static_cast<const std::uint8_t*>(pData);
  const auto [first, last] =
      std::equal_range(ports_.begin(), ports_.end(), Port{EventID, nullptr},
                       [](const Port& a, const Port& b) { return a.id < b.id; });
  for (auto it = first; it != last; ++it)
    it->node->DeliverEvent(data, static_cast<std::size_t>(Length));
  return static_cast<std::uint32_t>(last - first);
}

std::uint32_t CEventAdapter::DeliverEvent(const gcstring& EventID, const void* pData,
                                          std::int64_t Length) {
  std::uint64_t id = 0;
  if (!ParseEventID(EventID, id))
    throw GenICam::InvalidArgumentException("'" + std::string(EventID.c_str()) +
                                            "' is no event ID");
  return DeliverEvent(id, pData, Length);
}

}  // namespace GenApi

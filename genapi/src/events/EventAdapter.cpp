#include "GenApi/EventAdapter.h"

#include <algorithm>
#include <string>

#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "nodes/PortNode.h"
#include "util/Text.h"

namespace GenApi {

bool ParseEventID(const gcstring& Text, std::uint64_t& EventID) noexcept {
  const auto id = impl::ParseHexId(Text.c_str());
  if (id) EventID = *id;
  return id.has_value();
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

#include "KdGenericDeviceAccess/FeatureMap.h"

#include <syslog.h>

#include <mutex>
#include <stdexcept>

#include "DescriptionRetrieval.h"
#include "FeatureState.h"
#include "KdGenericDeviceAccess/Feature.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {
namespace {

bool IsChunkPort(GenApi::INode& port) {
  GenICam::gcstring value, attributes;
  return port.GetProperty("ChunkID", value, attributes);
}

// Wraps every usable node of the loaded map as a feature and connects every port node to an
// adapter over the map's port, in node order (event ports serve delivered events and chunk
// ports the attached buffer). A failure stops at the failing node and keeps what was made
// before it.
void CreateNodes(const std::shared_ptr<detail::FeatureMapState>& state, FeatureList& features) {
  detail::RunOperation("CFeatureMap CreateNodes", [&] {
    GenApi::NodeList_t nodes;
    state->nodeMap._GetNodes(nodes);
    for (GenApi::INode* node : nodes) {
      auto feature = std::make_shared<CFeature>(detail::InternalAccess::Key(),
                                                detail::FeatureSource{state, node});
      if (GenApi::CNodePtr(node)->GetPrincipalInterfaceType() == GenApi::intfIPort) {
        // An event port serves delivered events, never the module's registers.
        if (!node->GetEventID().empty()) continue;
        // A chunk port reads the attached buffer, never the module's port.
        if (IsChunkPort(*node)) continue;
        // Listed before it is connected, so that no connected adapter can be lost.
        state->adapters.push_back(
            std::make_unique<detail::CTransportLayer>(state->portHandle, state->library));
        // A port node whose display name is not its name stays unconnected, unreported.
        state->nodeMap._Connect(state->adapters.back().get(), node->GetDisplayName());
      } else if (feature->FeatureType() != CFeatureTypeInfo::INVALID) {
        state->featureIndex.emplace(node, features.size());
        features.push_back(std::move(feature));
      } else {
        // Left-out nodes go to the debug channel, never to the host's log.
        syslog(LOG_DEBUG, "%s", feature->GetName().value_or("").c_str());
      }
    }
    state->eventAdapter = std::make_unique<GenApi::CEventAdapter>(state->nodeMap._GetNodeMap());
  });
}

}  // namespace

CFeatureMap::CFeatureMap(detail::LibraryKey key, void* portHandle,
                         std::shared_ptr<detail::ProducerLibrary> library,
                         StringMapping xmlTransformation)
    : CFeatureMap(key, portHandle, std::move(library), std::move(xmlTransformation), nullptr) {}

CFeatureMap::CFeatureMap(detail::LibraryKey, void* portHandle,
                         std::shared_ptr<detail::ProducerLibrary> library,
                         StringMapping xmlTransformation, detail::SessionShare session)
    : state_(std::make_shared<detail::FeatureMapState>(portHandle, std::move(library),
                                                       std::move(session))) {
  if (detail::ReadXMLDescription(*state_, xmlTransformation)) CreateNodes(state_, features_);
}

// The node map and its adapters go with the last feature that still refers to them.
CFeatureMap::~CFeatureMap() = default;

const FeatureList& CFeatureMap::Features() const noexcept {
  return features_;
}

// The engine's own name index finds the node; a node that is no feature (a port, a register)
// is a miss like an unknown name, and neither is worth a log line.
std::shared_ptr<CFeature> CFeatureMap::Find(const std::string& name) const {
  return detail::RunOperation("CFeatureMap Find", [&]() -> std::shared_ptr<CFeature> {
    if (!state_->nodeMap._IsLoaded()) return nullptr;
    const auto found = state_->featureIndex.find(state_->nodeMap._GetNode(name));
    return found == state_->featureIndex.end() ? nullptr : features_[found->second];
  });
}

bool CFeatureMap::AttachChunkData(const std::shared_ptr<CBuffer>& buffer) {
  static constexpr std::string_view kContext = "CFeatureMap AttachChunkData";
  return detail::RunOperation(kContext, [&] {
    if (!buffer) throw std::invalid_argument("no buffer given");
    if (!state_->nodeMap._IsLoaded()) throw std::logic_error("the feature map has no description");
    return detail::AttachChunkData(state_, *buffer, kContext);
  });
}

void CFeatureMap::DetachChunkData() {
  detail::RunOperation("CFeatureMap DetachChunkData", [&] {
    if (!state_->nodeMap._IsLoaded()) return;
    const std::lock_guard<GenApi::CLock> lock(state_->nodeMap._GetNodeMap()->GetLock());
    detail::DetachChunkData(*state_);
  });
}

std::optional<std::string> CFeatureMap::XMLContent() const {
  return state_->xmlContent;
}

}  // namespace KdGenericDeviceAccess

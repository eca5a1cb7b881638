// What a feature map and its features share, and what a feature keeps of its own.
#pragma once

#include <GenApi/GenApi.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ChunkData.h"
#include "FeatureCallbackObject.h"
#include "KdGenericDeviceAccess/Types.h"
#include "PortAdapter.h"
#include "frame/ModuleSession.h"
#include "frame/ProducerLibrary.h"

namespace KdGenericDeviceAccess::detail {

// The node map and its port adapters, shared by the feature map and every feature taken from
// it, so that a feature stays usable after the host has dropped the map.
struct FeatureMapState {
  FeatureMapState(void* port, LibraryShare producer, SessionShare moduleSession)
      : portHandle(port), library(std::move(producer)), session(std::move(moduleSession)) {}
  FeatureMapState(const FeatureMapState&) = delete;
  FeatureMapState& operator=(const FeatureMapState&) = delete;
  ~FeatureMapState() { nodeMap._Destroy(); }  // the node map goes before the adapters it calls

  void* const portHandle;
  const LibraryShare library;
  // The open period of the module whose port this is; none for a map of no module.
  const SessionShare session;
  // Declared before the node map so that they are destroyed after it.
  std::vector<std::unique_ptr<CTransportLayer>> adapters;
  GenApi::CNodeMapRef nodeMap{"Device"};
  // The map's event ports, indexed once after loading; nullptr when the map did not load.
  std::unique_ptr<GenApi::CEventAdapter> eventAdapter;
  // The description as finally handed to the node map.
  std::optional<std::string> xmlContent;
  // Each listed feature's node and its place in the map's feature list, for lookup by name.
  std::unordered_map<const GenApi::INode*, std::size_t> featureIndex;
  // The chunks of the buffer last attached (AttachChunkData).
  ChunkBinding chunks;
};

// What a feature is made from: a node and the map that owns it.
struct FeatureSource {
  std::shared_ptr<FeatureMapState> map;
  GenApi::INode* node = nullptr;
};

// Raises, naming the closed module, once the map's module or one above it is closed.
inline void RequireModuleOpen(const std::shared_ptr<FeatureMapState>& map) {
  if (map && map->session) map->session->RequireOpen();
}

struct FeatureState {
  // Declared first so that the map outlives the node pointers below.
  std::shared_ptr<FeatureMapState> map;
  std::unique_ptr<FeatureCallbackObject> callbackObject;
  GenApi::CallbackHandleType callbackHandle = 0;
  GenApi::INode* node = nullptr;
  CFeatureTypeInfo type = CFeatureTypeInfo::INVALID;
  // The node seen through its principal interface; at most one is set.
  GenApi::CStringPtr string;
  GenApi::CIntegerPtr integer;
  GenApi::CBooleanPtr boolean;
  GenApi::CCommandPtr command;
  GenApi::CFloatPtr floating;
  GenApi::CEnumerationPtr enumeration;
  GenApi::CEnumEntryPtr enumEntry;
};

}  // namespace KdGenericDeviceAccess::detail

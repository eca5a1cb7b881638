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
#include "frame/ProducerLibrary.h"

namespace KdGenericDeviceAccess::detail {

// The node map and its port adapters, shared by the feature map and every feature taken from
// it, so that a feature stays usable after the host has dropped the map.
struct FeatureMapState {
  FeatureMapState(void* port, LibraryShare producer)
      : portHandle(port), library(std::move(producer)) {}
  FeatureMapState(const FeatureMapState&) = delete;
  FeatureMapState& operator=(const FeatureMapState&) = delete;
  ~FeatureMapState() { nodeMap._Destroy(); }  // the node map goes before the adapters it calls

  void* const portHandle;
  const LibraryShare library;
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

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Settings.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// The GenICam features of one open module, built from the module's own description. The
/// map never changes after construction, so several threads may read it at once.
class KDGA_API CFeatureMap {
 public:
  /// Library-internal: builds the whole map over the module's port before it returns.
  CFeatureMap(detail::LibraryKey, void* portHandle,
              std::shared_ptr<detail::ProducerLibrary> library, StringMapping xmlTransformation);
  /// Library-internal: the same for a module's open period; once `session` has ended, the
  /// features give their neutral result without reaching the producer.
  CFeatureMap(detail::LibraryKey, void* portHandle,
              std::shared_ptr<detail::ProducerLibrary> library, StringMapping xmlTransformation,
              std::shared_ptr<const detail::ModuleSession> session);
  ~CFeatureMap();
  CFeatureMap(const CFeatureMap&) = delete;
  CFeatureMap& operator=(const CFeatureMap&) = delete;

  /// The map's own list, fixed after construction; empty when the description could not be
  /// fetched or loaded.
  const FeatureList& Features() const noexcept;
  /// The description as finally handed to the node map, or std::nullopt.
  std::optional<std::string> XMLContent() const;
  /// The feature of Features() with that name, or nullptr; constant time, never waits. A name
  /// the map does not hold is a plain miss and writes no log line.
  std::shared_ptr<CFeature> Find(const std::string& name) const;

  // Settings that outlive the producer (additions beyond the GenTL interface): writes the
  // streamable features to the file at path, or applies such a file, retrying lines that need
  // another value set first. See CSettingsResult for the file and the report.
  CSettingsResult SaveSettings(const std::string& path) const;
  CSettingsResult LoadSettings(const std::string& path);

  // Chunk data (additions beyond the GenTL interface): the chunk features of this map (those
  // on ports with a ChunkID, such as ChunkTimestamp) read the chunks of a filled buffer of the
  // device from AttachChunkData until the next attach or detach. Queueing or revoking the
  // buffer, flushing it back to the input pool and closing its stream or any module above it
  // detach it, so
  // the features are then not available. False, with nothing attached, when the buffer holds
  // no chunk data or the chunks cannot be read (one log line).
  bool AttachChunkData(const std::shared_ptr<CBuffer>& buffer);
  void DetachChunkData();

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::FeatureMapState> state_;
  FeatureList features_;
};

}  // namespace KdGenericDeviceAccess

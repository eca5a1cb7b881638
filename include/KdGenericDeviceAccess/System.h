#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One GenTL producer library, named by its path: the root of the module tree. Every member
/// runs on the calling thread; a failure returns false, 0, std::nullopt or nullptr and writes
/// one line to the registered log queue.
class KDGA_API CSystem {
 public:
  /// Only stores the path: nothing touches the producer before Open.
  explicit CSystem(std::string path);
  /// Closes the transport layer if open and frees the producer library; every later producer
  /// call of a descendant fails with a missing-entry-point line.
  ~CSystem();
  CSystem(const CSystem&) = delete;
  CSystem& operator=(const CSystem&) = delete;
  CSystem(CSystem&&) = delete;
  CSystem& operator=(CSystem&&) = delete;

  /// Loads the library, initialises it, opens the transport layer and builds FeatureMap().
  /// xmlTransformation rewrites a description read from the module's registers.
  bool Open(StringMapping xmlTransformation = {});
  /// Closes the transport layer; the library stays loaded until destruction.
  bool Close();
  /// True when the producer reported a change and the list was rebuilt. Waits at most
  /// `timeout` ms, inside the producer.
  bool UpdateInterfaces(std::uint64_t timeout);

  std::optional<std::string> GetID();
  std::optional<std::string> GetVendor();
  std::optional<std::string> GetModel();
  std::optional<std::string> GetVersion();
  std::optional<std::string> GetTLType();
  std::optional<std::string> GetPath();
  std::optional<std::string> GetDisplayName();
  /// The GenTL version the producer implements; 0 on failure.
  std::uint32_t GetMajorTLVersion();
  std::uint32_t GetMinorTLVersion();

  /// The live interface list, replaced by each rebuild; nullptr before the first Open that got
  /// past GCInitLib.
  std::shared_ptr<const InterfaceList> Interfaces() const;
  /// The system module's features; nullptr until Open builds them.
  std::shared_ptr<CFeatureMap> FeatureMap() const;

 private:
  friend struct detail::InternalAccess;

  // Children share the state (handles, library); the lists stay here so that no child's
  // reference to its parent keeps a cycle alive.
  std::shared_ptr<detail::SystemState> state_;
  std::shared_ptr<InterfaceList> interfaces_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess

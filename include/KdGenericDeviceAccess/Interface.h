#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One GenTL interface of a transport layer; created by CSystem::UpdateInterfaces. A failed
/// member returns false or std::nullopt and writes one log line.
class KDGA_API CInterface {
 public:
  /// Library-internal: the state carries the ID and the parent system.
  CInterface(detail::LibraryKey, std::shared_ptr<detail::InterfaceState> state);
  ~CInterface();
  CInterface(const CInterface&) = delete;
  CInterface& operator=(const CInterface&) = delete;

  /// The producer's ID, fixed at creation; never fails.
  std::string GetID() const;
  /// Asked of the transport layer: works whether or not the interface is open.
  std::optional<std::string> GetDisplayName();
  std::optional<std::string> GetTLType();
  /// Opens the interface and builds a new FeatureMap().
  bool Open(StringMapping xmlTransformation = {});
  bool Close();
  /// Rebuilds Devices() on every success, keeping the objects of IDs still listed; waits at
  /// most `timeout` ms, inside the producer. On failure the list is left as it was.
  bool UpdateDevices(std::uint64_t timeout);

  /// The same list object for the interface's whole life.
  const DeviceList& Devices() const noexcept;
  /// The features of the last Open; nullptr before it.
  std::shared_ptr<CFeatureMap> FeatureMap() const;

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::InterfaceState> state_;
  DeviceList devices_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// One GenTL interface of a transport layer; created by CSystem::UpdateInterfaces.
class KDGA_API CInterface {
 public:
  // Library-internal: the state carries the ID and the parent system.
  CInterface(detail::LibraryKey, std::shared_ptr<detail::InterfaceState> state);
  ~CInterface();
  CInterface(const CInterface&) = delete;
  CInterface& operator=(const CInterface&) = delete;

  std::string GetID() const;
  std::optional<std::string> GetDisplayName();
  std::optional<std::string> GetTLType();
  bool Open(StringMapping xmlTransformation = {});
  bool Close();
  bool UpdateDevices(std::uint64_t timeout);

  // The same list object for the interface's whole life.
  const DeviceList& Devices() const noexcept;
  std::shared_ptr<CFeatureMap> FeatureMap() const;

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::InterfaceState> state_;
  DeviceList devices_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess

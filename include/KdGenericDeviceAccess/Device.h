#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One device of a GenTL interface; created by CInterface::UpdateDevices. A failed member
/// returns false, 0 or std::nullopt and writes one log line.
class KDGA_API CDevice {
 public:
  /// Library-internal: the state carries the ID and the parent interface.
  CDevice(detail::LibraryKey, std::shared_ptr<detail::DeviceState> state);
  ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  /// The producer's ID, fixed at creation; never fails.
  std::string GetID() const;
  /// Opens the device in `accessMode` (a DeviceAccess value, passed unchanged), fills
  /// Datastreams() and builds both feature maps; `error` receives the last producer result of
  /// the open steps (a GenTLError value). Pauses twice for 10 ms between the steps.
  bool Open(std::int32_t accessMode, StringMapping xmlTransformation,
            StringMapping xmlTransformationRemoteDevice, std::int32_t& error);
  bool Close();
  /// Whether the producer has the device open for this object: after a successful IFOpenDevice
  /// (also when a later step of Open failed) and until a successful Close. Asks no producer.
  bool IsOpen() const noexcept;
  /// A DeviceAccessStatus value; 0 (unknown) on failure.
  std::int32_t GetAccessStatus();
  std::optional<std::string> GetVendor();
  std::optional<std::string> GetModel();
  std::optional<std::string> GetTLType();
  std::optional<std::string> GetDisplayName();
  /// Asked only of a producer whose version text is x.4 or later; std::nullopt otherwise.
  std::optional<std::string> GetUserDefinedName();
  std::optional<std::string> GetSerialNumber();
  /// Asked only of a producer whose version text is x.4 or later; std::nullopt otherwise.
  std::optional<std::string> GetVersion();

  /// Filled by Open; the same list object for the device's whole life.
  const DataStreamList& Datastreams() const noexcept;
  std::shared_ptr<CFeatureMap> FeatureMap() const;
  /// The camera's own features, over the remote device port; nullptr before Open.
  std::shared_ptr<CFeatureMap> RemoteFeatureMap() const;

  /// Takes the next queued event of `event` (a remote device event, type 4, registered on this
  /// device) without waiting and hands its data to the event ports of RemoteFeatureMap(): the
  /// features on the port with that EventID then read this event's data and fire their
  /// callbacks on this thread. True when a port took it; false when nothing was queued, when
  /// the description has no port for its ID, or after a failure (one log line).
  bool DeliverRemoteEvent(const std::shared_ptr<CEvent>& event);

 private:
  friend struct detail::InternalAccess;

  KDGA_INTERNAL void EnumerateDataStreams();

  std::shared_ptr<detail::DeviceState> state_;
  DataStreamList dataStreams_;
  std::shared_ptr<CFeatureMap> featureMap_;
  std::shared_ptr<CFeatureMap> remoteFeatureMap_;
};

}  // namespace KdGenericDeviceAccess

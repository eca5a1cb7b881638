#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// One device of a GenTL interface; created by CInterface::UpdateDevices.
class KDGA_API CDevice {
 public:
  // Library-internal: the state carries the ID and the parent interface.
  explicit CDevice(std::shared_ptr<detail::DeviceState> state);
  ~CDevice();
  CDevice(const CDevice&) = delete;
  CDevice& operator=(const CDevice&) = delete;

  std::string GetID() const;
  // accessMode goes to the producer unchanged (GenTL DEVICE_ACCESS_FLAGS); error receives the
  // last producer result of the open steps.
  bool Open(std::int32_t accessMode, StringMapping xmlTransformation,
            StringMapping xmlTransformationRemoteDevice, std::int32_t& error);
  bool Close();
  // Whether the producer has the device open for this object: after a successful IFOpenDevice
  // (also when a later step of Open failed) and until a successful Close. Asks no producer.
  bool IsOpen() const noexcept;
  std::int32_t GetAccessStatus();
  std::optional<std::string> GetVendor();
  std::optional<std::string> GetModel();
  std::optional<std::string> GetTLType();
  std::optional<std::string> GetDisplayName();
  std::optional<std::string> GetUserDefinedName();
  std::optional<std::string> GetSerialNumber();
  std::optional<std::string> GetVersion();

  const DataStreamList& Datastreams() const noexcept;
  std::shared_ptr<CFeatureMap> FeatureMap() const;
  std::shared_ptr<CFeatureMap> RemoteFeatureMap() const;

  KDGA_INTERNAL const std::shared_ptr<detail::DeviceState>& State() const noexcept {
    return state_;
  }

 private:
  KDGA_INTERNAL void EnumerateDataStreams();

  std::shared_ptr<detail::DeviceState> state_;
  DataStreamList dataStreams_;
  std::shared_ptr<CFeatureMap> featureMap_;
  std::shared_ptr<CFeatureMap> remoteFeatureMap_;
};

}  // namespace KdGenericDeviceAccess

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Acquisition.h"
#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/GenTLConstants.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One device as the producers list it. Texts a producer does not give are empty.
struct DeviceDescription {
  std::string id;
  std::string vendor;
  std::string model;
  std::string serialNumber;
  std::string userDefinedName;
  std::string producer;  ///< the path the producer was loaded from
  std::string interfaceId;
};

/// Which camera CCamera::Open takes and how.
struct CameraOptions {
  /// The producer to load; without one, those CProducerDiscovery::Producers finds.
  std::optional<std::string> producer;
  /// The device's ID, serial number or user-defined name; without one, the first device that
  /// no camera of this process has open.
  std::optional<std::string> device;
  /// Access modes tried in order: a producer that does not grant one gets the next.
  std::vector<std::int32_t> accessModes{DeviceAccess::kExclusive, DeviceAccess::kControl};
  /// Longest wait for each interface and device enumeration, handed to the producer.
  std::uint64_t enumerationTimeoutMs = 500;
  /// The most memory StartAcquisition announces for its buffers (see CAcquisition::Start).
  std::uint64_t bufferMemoryLimit = kDefaultBufferMemoryLimit;
};

/// A camera with its whole module chain open: system, interface, device and (when the device
/// has one) its first data stream. A producer is opened once per process: the cameras of one
/// producer and ListDevices share its open system and interfaces, which close with the last
/// of them. The destructor stops an acquisition and closes the stream and the device (then
/// the shared modules, when it was the last). A failed member returns the neutral result and
/// writes one log line.
class KDGA_API CCamera final {
 public:
  /// Every device of every producer found (or of `producer`), also while cameras are open;
  /// what only the listing opened is closed again afterwards. Empty and one line per
  /// producer that cannot be walked.
  static std::vector<DeviceDescription> ListDevices(
      const std::optional<std::string>& producer = std::nullopt,
      std::uint64_t enumerationTimeoutMs = 500);
  /// Opens the camera the options name (without a name, the first device no camera of this
  /// process has open); nullptr and one log line saying why when there is none or it cannot
  /// be opened.
  static std::unique_ptr<CCamera> Open(const CameraOptions& options = {});
  /// Whether `key` is the device's ID, serial number or user-defined name.
  static bool DeviceMatches(CDevice& device, const std::string& key);

  ~CCamera();
  CCamera(const CCamera&) = delete;
  CCamera& operator=(const CCamera&) = delete;

  const DeviceDescription& Description() const noexcept;
  const std::shared_ptr<CSystem>& System() const noexcept;
  const std::shared_ptr<CInterface>& Interface() const noexcept;
  const std::shared_ptr<CDevice>& Device() const noexcept;
  /// The open data stream; nullptr for a device without one.
  const std::shared_ptr<CDataStream>& DataStream() const noexcept;

  /// The camera's own features, and those of each module.
  std::shared_ptr<CFeatureMap> RemoteFeatureMap() const;
  std::shared_ptr<CFeatureMap> SystemFeatureMap() const;
  std::shared_ptr<CFeatureMap> InterfaceFeatureMap() const;
  std::shared_ptr<CFeatureMap> DeviceFeatureMap() const;
  std::shared_ptr<CFeatureMap> StreamFeatureMap() const;

  /// Announces and queues at least `bufferCount` buffers and starts the stream and the camera;
  /// false when already acquiring, when the buffers would need more memory than the options'
  /// limit, or when it cannot.
  bool StartAcquisition(std::uint32_t bufferCount = 4);
  /// The next frame, waiting up to timeoutMs inside the producer; an empty frame when none came
  /// in time or no acquisition runs.
  CFrame GetFrame(std::uint64_t timeoutMs);
  /// Stops the acquisition; frames still held then queue nothing when released.
  bool StopAcquisition();
  /// The running acquisition; nullptr when none runs.
  CAcquisition* Acquisition() const noexcept;

  struct Chain;
  /// Library-internal: made by Open.
  CCamera(detail::LibraryKey, std::unique_ptr<Chain> chain);

 private:
  std::unique_ptr<Chain> chain_;
};

}  // namespace KdGenericDeviceAccess

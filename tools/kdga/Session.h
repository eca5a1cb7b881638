#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <KdGenericDeviceAccess/Types.h>

namespace kdga {

// How a command needs the device: inspecting reads only, controlling writes or acquires.
enum class DeviceUse { Inspect, Control };

struct DeviceChoice {
  std::shared_ptr<KdGenericDeviceAccess::CInterface> interface;
  std::shared_ptr<KdGenericDeviceAccess::CDevice> device;
};

// One loaded producer with the modules a command opened in it. Everything it opened is closed
// again, in reverse order, when the session ends.
class Session {
 public:
  // Loads the producer and opens its transport layer; throws ToolError when it cannot.
  explicit Session(const std::string& producerPath);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& ProducerPath() const noexcept { return producerPath_; }
  const std::shared_ptr<KdGenericDeviceAccess::CSystem>& System() const noexcept { return system_; }

  // The producer's interfaces, freshly enumerated.
  KdGenericDeviceAccess::InterfaceList Interfaces();
  // Opens the interface (once per session) and enumerates its devices. False when it cannot.
  bool OpenInterface(const std::shared_ptr<KdGenericDeviceAccess::CInterface>& interface);

  // The interface of the device named by `id`, or without `id` the first interface, opened;
  // for modules that need no device. Throws ToolError when there is none.
  std::shared_ptr<KdGenericDeviceAccess::CInterface> FindInterface(
      const std::optional<std::string>& id);
  // The device named by `id` (its ID, serial number or user-defined name; for a device whose
  // producer gives no user-defined name, its remote DeviceUserID) or the first device
  // of the first interface that has one. Throws ToolError when there is none.
  DeviceChoice FindDevice(const std::optional<std::string>& id);
  // Opens the device for the given use; throws ToolError when the producer refuses.
  void OpenDevice(const std::shared_ptr<KdGenericDeviceAccess::CDevice>& device, DeviceUse use);
  // Opens the data stream (closed when the session ends); throws ToolError when it cannot.
  void OpenStream(const std::shared_ptr<KdGenericDeviceAccess::CDataStream>& stream);
  // Opens the device's first data stream; throws ToolError when there is none.
  std::shared_ptr<KdGenericDeviceAccess::CDataStream> OpenFirstStream(
      const std::shared_ptr<KdGenericDeviceAccess::CDevice>& device);

  // Runs `undo` when the session ends, before what was opened earlier is closed.
  void OnClose(std::function<void()> undo) { closers_.push_back(std::move(undo)); }

 private:
  std::string producerPath_;
  std::shared_ptr<KdGenericDeviceAccess::CSystem> system_;
  std::vector<std::shared_ptr<KdGenericDeviceAccess::CInterface>> openedInterfaces_;
  std::vector<std::function<void()>> closers_;
};

// Enumeration timeouts handed to the producer.
inline constexpr std::uint64_t kEnumerationTimeoutMs = 500;

}  // namespace kdga

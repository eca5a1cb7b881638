// The producers the short path has open in this process. A producer takes one GCInitLib per
// process, so every camera and every device walk of one producer share its open system and
// the interfaces opened in it; the last holder closes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

class SharedProducer {
 public:
  // A share of the open system of the producer at `path`, opened now when nothing in the
  // process holds it; nullptr when it cannot be opened (CSystem::Open has written why).
  static std::shared_ptr<SharedProducer> Acquire(const std::string& path);

  SharedProducer(std::string path, std::shared_ptr<CSystem> system) noexcept;
  // Closes the interfaces opened in the system, then the system.
  ~SharedProducer();
  SharedProducer(const SharedProducer&) = delete;
  SharedProducer& operator=(const SharedProducer&) = delete;

  const std::string& Path() const noexcept { return path_; }
  const std::shared_ptr<CSystem>& System() const noexcept { return system_; }

  // Calls `visit(interface, device)` for every device of every interface, each interface
  // opened once for the system's life, until it returns true (then true). The lists are
  // updated and read by one walk at a time; `visit` runs inside it. Interfaces that cannot be
  // opened are skipped (their Open wrote why) and named in `unopened`.
  bool Walk(std::uint64_t timeoutMs,
            const std::function<bool(const std::shared_ptr<CInterface>&,
                                     const std::shared_ptr<CDevice>&)>& visit,
            std::vector<std::string>& unopened);

  // Inside Walk only: whether a camera of this process holds the device, and taking it.
  bool IsTaken(const CInterface& interface, const CDevice& device) const;
  void Take(const CInterface& interface, const CDevice& device);
  // Gives a taken device back; not inside Walk.
  void GiveBack(const std::string& interfaceId, const std::string& deviceId);

 private:
  const std::string path_;
  const std::shared_ptr<CSystem> system_;
  std::mutex mutex_;  // held by Walk and GiveBack
  std::vector<std::shared_ptr<CInterface>> openInterfaces_;
  std::set<std::pair<std::string, std::string>> taken_;
};

// A device taken by one camera: its producer held, the device given back when it goes.
class DeviceHold {
 public:
  DeviceHold(std::shared_ptr<SharedProducer> producer, std::string interfaceId,
             std::string deviceId) noexcept
      : producer_(std::move(producer)),
        interfaceId_(std::move(interfaceId)),
        deviceId_(std::move(deviceId)) {}
  ~DeviceHold() { producer_->GiveBack(interfaceId_, deviceId_); }
  DeviceHold(const DeviceHold&) = delete;
  DeviceHold& operator=(const DeviceHold&) = delete;

 private:
  const std::shared_ptr<SharedProducer> producer_;
  const std::string interfaceId_;
  const std::string deviceId_;
};

}  // namespace KdGenericDeviceAccess::detail

#include "KdGenericDeviceAccess/Camera.h"

#include <stdexcept>
#include <utility>

#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "KdGenericDeviceAccess/ProducerDiscovery.h"
#include "KdGenericDeviceAccess/System.h"
#include "camera/DeviceWalk.h"
#include "camera/SharedProducer.h"
#include "camera/TextList.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

struct CCamera::Chain {
  DeviceDescription description;
  std::uint64_t bufferMemoryLimit = kDefaultBufferMemoryLimit;
  // Declared first, so that it goes last: the device is given back once closed, and the
  // shared system and interface close with their last holder.
  std::unique_ptr<detail::DeviceHold> hold;
  std::shared_ptr<CSystem> system;
  std::shared_ptr<CInterface> interface;
  std::shared_ptr<CDevice> device;
  std::shared_ptr<CDataStream> stream;
  std::unique_ptr<CAcquisition> acquisition;

  // Closes what is open, the reverse of the opening order.
  ~Chain() {
    acquisition.reset();
    if (stream) stream->Close();
    if (device) device->Close();
  }
};

namespace {

void OpenDevice(CDevice& device, const std::vector<std::int32_t>& modes) {
  std::int32_t error = 0;
  for (std::int32_t mode : modes) {
    if (device.Open(mode, {}, {}, error)) return;
    // Open may fail after the producer opened the device (a missing remote port, say).
    device.Close();
  }
  throw std::runtime_error("the producer refused to open the device '" + device.GetID() +
                           "' (GenTL error " + std::to_string(error) + ")");
}

// What a walk for the camera met besides the device it took.
struct Search {
  std::vector<std::string> others;    // devices that are not the one named
  std::vector<std::string> taken;     // devices open in this process already
  std::vector<std::string> unopened;  // producers and interfaces that could not be opened
};

// Why no device was taken, naming what the walk met.
[[noreturn]] void FailNoDevice(const std::optional<std::string>& key, const Search& search) {
  const std::string wanted = key ? "device '" + *key + "'" : "a device";
  if (search.others.empty() && search.taken.empty() && !search.unopened.empty()) {
    throw std::runtime_error("cannot open " + detail::JoinFirst(search.unopened) + " to look for " +
                             wanted);
  }
  const std::string unopened =
      search.unopened.empty() ? "" : "; cannot open " + detail::JoinFirst(search.unopened);
  if (!key && !search.taken.empty()) {
    throw std::runtime_error(
        "no free device: every device found is open in this process already (" +
        detail::JoinFirst(search.taken) + ")" + unopened);
  }
  if (!key) throw std::runtime_error("no device found" + unopened);
  if (!search.taken.empty()) throw std::runtime_error(wanted + " is open in this process already");
  if (search.others.empty()) {
    throw std::runtime_error(wanted + " not found: no device listed" + unopened);
  }
  throw std::runtime_error(wanted + " not found; devices: " + detail::JoinFirst(search.others) +
                           unopened);
}

}  // namespace

bool CCamera::DeviceMatches(CDevice& device, const std::string& key) {
  return detail::RunOperation("CCamera DeviceMatches", [&] {
    if (device.GetID() == key) return true;
    for (const auto& text : {device.GetSerialNumber(), device.GetUserDefinedName()}) {
      if (text && !text->empty() && *text == key) return true;
    }
    return false;
  });
}

std::vector<DeviceDescription> CCamera::ListDevices(const std::optional<std::string>& producer,
                                                    std::uint64_t enumerationTimeoutMs) {
  return detail::RunOperation("CCamera ListDevices", [&] {
    std::vector<DeviceDescription> devices;
    std::vector<std::string> unopened;  // each Open wrote its own line
    detail::WalkDevices(
        CProducerDiscovery::Producers(producer), enumerationTimeoutMs,
        [&](detail::WalkedDevice& found) {
          devices.push_back(detail::Describe(found));
          return false;
        },
        unopened);
    return devices;
  });
}

std::unique_ptr<CCamera> CCamera::Open(const CameraOptions& options) {
  return detail::RunOperation("CCamera Open", [&] {
    const auto producers = CProducerDiscovery::Producers(options.producer);
    if (producers.empty()) {
      throw std::runtime_error(
          "no producer found: name one or set the GenTL search path variable (the bundled "
          "simulated producer is missing)");
    }
    auto chain = std::make_unique<Chain>();
    chain->bufferMemoryLimit = options.bufferMemoryLimit;
    Search search;
    detail::WalkDevices(
        producers, options.enumerationTimeoutMs,
        [&](detail::WalkedDevice& found) {
          if (options.device && !DeviceMatches(*found.device, *options.device)) {
            search.others.push_back(found.device->GetID());
            return false;
          }
          if (found.shared->IsTaken(*found.interface, *found.device)) {
            search.taken.push_back(found.device->GetID());
            return false;
          }
          chain->hold = std::make_unique<detail::DeviceHold>(found.shared, found.interface->GetID(),
                                                             found.device->GetID());
          found.shared->Take(*found.interface, *found.device);
          chain->description = detail::Describe(found);
          chain->system = found.shared->System();
          chain->interface = found.interface;
          chain->device = found.device;
          return true;
        },
        search.unopened);
    if (!chain->device) FailNoDevice(options.device, search);
    try {
      OpenDevice(*chain->device, options.accessModes);
    } catch (...) {
      chain->device.reset();  // closed already: the chain must not close it again
      throw;
    }
    const auto& streams = chain->device->Datastreams();
    if (!streams.empty()) {
      if (!streams.front()->Open()) {
        throw std::runtime_error("cannot open the data stream '" + streams.front()->GetID() + "'");
      }
      chain->stream = streams.front();
    }
    return std::make_unique<CCamera>(detail::InternalAccess::Key(), std::move(chain));
  });
}

CCamera::CCamera(detail::LibraryKey, std::unique_ptr<Chain> chain) : chain_(std::move(chain)) {}

CCamera::~CCamera() = default;

const DeviceDescription& CCamera::Description() const noexcept {
  return chain_->description;
}
const std::shared_ptr<CSystem>& CCamera::System() const noexcept {
  return chain_->system;
}
const std::shared_ptr<CInterface>& CCamera::Interface() const noexcept {
  return chain_->interface;
}
const std::shared_ptr<CDevice>& CCamera::Device() const noexcept {
  return chain_->device;
}
const std::shared_ptr<CDataStream>& CCamera::DataStream() const noexcept {
  return chain_->stream;
}

std::shared_ptr<CFeatureMap> CCamera::RemoteFeatureMap() const {
  return chain_->device->RemoteFeatureMap();
}
std::shared_ptr<CFeatureMap> CCamera::SystemFeatureMap() const {
  return chain_->system->FeatureMap();
}
std::shared_ptr<CFeatureMap> CCamera::InterfaceFeatureMap() const {
  return chain_->interface->FeatureMap();
}
std::shared_ptr<CFeatureMap> CCamera::DeviceFeatureMap() const {
  return chain_->device->FeatureMap();
}
std::shared_ptr<CFeatureMap> CCamera::StreamFeatureMap() const {
  return chain_->stream ? chain_->stream->FeatureMap() : nullptr;
}

bool CCamera::StartAcquisition(std::uint32_t bufferCount) {
  return detail::RunOperation("CCamera StartAcquisition", [&] {
    if (chain_->acquisition) throw std::logic_error("the acquisition is already running");
    if (!chain_->stream) {
      throw std::runtime_error("the device '" + chain_->description.id + "' has no data stream");
    }
    chain_->acquisition = CAcquisition::Start(chain_->stream, chain_->device->RemoteFeatureMap(),
                                              bufferCount, chain_->bufferMemoryLimit);
    return chain_->acquisition != nullptr;
  });
}

CFrame CCamera::GetFrame(std::uint64_t timeoutMs) {
  return chain_->acquisition ? chain_->acquisition->GetFrame(timeoutMs) : CFrame();
}

bool CCamera::StopAcquisition() {
  if (!chain_->acquisition) return true;
  const bool stopped = chain_->acquisition->Stop();
  chain_->acquisition.reset();
  return stopped;
}

CAcquisition* CCamera::Acquisition() const noexcept {
  return chain_->acquisition.get();
}

}  // namespace KdGenericDeviceAccess

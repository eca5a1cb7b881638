#include "camera/SharedProducer.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "KdGenericDeviceAccess/System.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {
namespace {

struct OpenProducer {
  std::unique_ptr<SharedProducer> producer;
  int holders = 0;
};

// Opening, holding and closing are serialised, so that a producer is never opened while its
// previous opening is still closing. Recursive: a failed share hands its count back inside
// Acquire.
struct Registry {
  std::recursive_mutex mutex;
  std::map<std::string, OpenProducer> open;  // by the producer file's canonical path
};

// Never destroyed: a host may drop a camera while static objects are destroyed at exit.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;
  return *registry;
}

// One entry per file, however the path names it: the loader maps a file once.
std::string RegistryKey(const std::string& path) {
  std::error_code error;
  const auto canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

void Release(const std::string& key) noexcept {
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  const auto found = registry.open.find(key);
  if (found == registry.open.end() || --found->second.holders > 0) return;
  const std::unique_ptr<SharedProducer> last = std::move(found->second.producer);
  registry.open.erase(found);
}

}  // namespace

std::shared_ptr<SharedProducer> SharedProducer::Acquire(const std::string& path) {
  const std::string key = RegistryKey(path);
  Registry& registry = TheRegistry();
  std::lock_guard<std::recursive_mutex> lock(registry.mutex);
  OpenProducer& entry = registry.open[key];
  if (!entry.producer) {
    auto system = std::make_shared<CSystem>(path);
    if (!system->Open()) {
      registry.open.erase(key);
      return nullptr;
    }
    entry.producer = std::make_unique<SharedProducer>(path, std::move(system));
  }
  ++entry.holders;
  return std::shared_ptr<SharedProducer>(entry.producer.get(),
                                         [key](SharedProducer*) { Release(key); });
}

SharedProducer::SharedProducer(std::string path, std::shared_ptr<CSystem> system) noexcept
    : path_(std::move(path)), system_(std::move(system)) {}

SharedProducer::~SharedProducer() {
  for (auto it = openInterfaces_.rbegin(); it != openInterfaces_.rend(); ++it) (*it)->Close();
  system_->Close();
}

bool SharedProducer::Walk(std::uint64_t timeoutMs,
                          const std::function<bool(const std::shared_ptr<CInterface>&,
                                                   const std::shared_ptr<CDevice>&)>& visit,
                          std::vector<std::string>& unopened) {
  std::lock_guard<std::mutex> lock(mutex_);
  system_->UpdateInterfaces(timeoutMs);
  const auto interfaces = system_->Interfaces();
  if (!interfaces) return false;
  for (const auto& interface : *interfaces) {
    if (std::find(openInterfaces_.begin(), openInterfaces_.end(), interface) ==
        openInterfaces_.end()) {
      if (!interface->Open()) {
        unopened.push_back("interface '" + interface->GetID() + "' of " + path_);
        continue;
      }
      openInterfaces_.push_back(interface);
    }
    if (!interface->UpdateDevices(timeoutMs)) continue;
    for (const auto& device : interface->Devices()) {
      if (visit(interface, device)) return true;
    }
  }
  return false;
}

bool SharedProducer::IsTaken(const CInterface& interface, const CDevice& device) const {
  return taken_.count({interface.GetID(), device.GetID()}) != 0;
}

void SharedProducer::Take(const CInterface& interface, const CDevice& device) {
  taken_.emplace(interface.GetID(), device.GetID());
}

void SharedProducer::GiveBack(const std::string& interfaceId, const std::string& deviceId) {
  std::lock_guard<std::mutex> lock(mutex_);
  taken_.erase({interfaceId, deviceId});
}

}  // namespace KdGenericDeviceAccess::detail

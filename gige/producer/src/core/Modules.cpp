/*
 * Holds the producer's global state, the handle table and the event queues, and builds the system
 * and interface ports. Modules are owned by the tree, while the table holds weak references that
 * FindModule turns into a share for the length of a call. The table functions take Lock()
 * themselves, which works under a caller that already holds it because the mutex is recursive.
 * Each event's queue has a mutex of its own, taken after Lock() where both are needed.
 */
#include "core/Modules.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <sstream>

#include "control/ActionCommand.h"
#include "protocol/Discovery.h"

namespace kdgige {
namespace {

// `handles` is weak so that a table entry never keeps a closed module alive.
struct State {
  std::recursive_mutex mutex;
  bool initialized = false;
  std::shared_ptr<System> system;
  std::map<void*, std::weak_ptr<Module>> handles;
};

State& TheState() {
  // Destroyed when the producer is unloaded; what a host left open is closed with it.
  static State state;
  return state;
}

// "198.51.100.20, 203.0.113.5": every IPv4 address in the text; anything else is skipped.
std::vector<std::uint32_t> ParseAddresses(const std::string& text) {
  std::vector<std::uint32_t> addresses;
  std::string word;
  std::istringstream words(text);
  while (std::getline(words, word, ',')) {
    std::istringstream trimmed(word);
    std::string address;
    while (trimmed >> address) {
      in_addr a{};
      if (inet_pton(AF_INET, address.c_str(), &a) == 1) addresses.push_back(ntohl(a.s_addr));
    }
  }
  return addresses;
}

std::string AddressesText(const std::vector<std::uint32_t>& addresses) {
  std::string text;
  for (const auto a : addresses) text += (text.empty() ? "" : ",") + protocol::Ipv4Text(a);
  return text;
}

}  // namespace

std::unique_lock<std::recursive_mutex> Lock() {
  return std::unique_lock<std::recursive_mutex>(TheState().mutex);
}

// This and TheSystem return references into the shared state without locking, so the caller must
// hold Lock() while using them.
bool& Initialized() {
  return TheState().initialized;
}
std::shared_ptr<System>& TheSystem() {
  return TheState().system;
}

void Register(const std::shared_ptr<Module>& module) {
  auto lock = Lock();
  // The key is the address of the Module part, the same one Handle() returns. That matters for
  // Stream, which has a second base class.
  TheState().handles[module.get()] = module;
}

void Event::Push(std::vector<std::uint8_t> data) {
  {
    std::lock_guard lock(mutex);
    // The 1025th unread event pushes out the first and raises `dropped` to 1; `fired` counts both.
    if (queue.size() == kMostQueued) {  // a flood keeps the newest
      queue.pop_front();
      ++dropped;
    }
    queue.push_back(std::move(data));
    ++fired;
  }
  // Notified after the mutex is released, so the woken thread doesn't run straight into it.
  arrived.notify_all();
}

void DropEvents(Module& module) {
  auto lock = Lock();
  for (auto& [type, event] : module.events) {
    {
      std::lock_guard eventLock(event->mutex);
      // Set under the event's mutex, so a waiter can't check the flag, miss the notification and
      // then sleep on.
      event->killed = true;
    }
    event->arrived.notify_all();
    Unregister(*event);
  }
  // Cleared after the loop, since dropping entries inside it would invalidate the iteration.
  module.events.clear();
}

void Unregister(Module& module) {
  auto lock = Lock();
  TheState().handles.erase(&module);
}

std::shared_ptr<Module> FindModule(void* handle) {
  auto lock = Lock();
  const auto it = TheState().handles.find(handle);
  // An expired entry gives null just like an unknown handle, so callers have one case to check.
  return it == TheState().handles.end() ? nullptr : it->second.lock();
}

System::System() : Module(Kind::kSystem) {
  // The environment gives the starting list; writing the feature later replaces the whole list.
  if (const char* named = std::getenv("KDGEV_DISCOVERY_ADDRESSES")) {
    unicastTargets = ParseAddresses(named);
  }
  auto addresses =
      TextFeature("GevDiscoveryUnicastAddresses", "DeviceDiscovery",
                  "IPv4 addresses, comma-separated, that discovery asks directly besides "
                  "its broadcasts (cameras behind routers); KDGEV_DISCOVERY_ADDRESSES sets "
                  "the first value.",
                  [this] { return AddressesText(unicastTargets); });
  addresses.setText = [this](const std::string& text) {
    // Any text is accepted, and one without a valid address clears the list.
    unicastTargets = ParseAddresses(text);
    return true;
  };
  auto timeout = IntegerFeature("GevDiscoveryTimeout", "DeviceDiscovery",
                                "Longest time in milliseconds one device list update waits for "
                                "answers, when the caller gives no timeout.",
                                [this] { return discoveryTimeoutMs; });
  timeout.setInteger = [this](std::int64_t ms) {
    // Values outside 10 to 60000 are refused and the old timeout stays.
    if (ms < 10 || ms > 60000) return false;
    discoveryTimeoutMs = ms;
    return true;
  };
  port = std::make_unique<ModulePort>(
      "KdGevSystem",
      std::vector<PortFeature>{
          TextFeature("TLID", "SystemInformation", "Transport layer ID.", [] { return "KdGevTL"; }),
          TextFeature("TLVendorName", "SystemInformation", "Maker of the producer.",
                      [] { return "KdGenericDeviceAccess"; }),
          TextFeature("TLModelName", "SystemInformation", "Producer model.",
                      [] { return "KdGevProducer"; }),
          TextFeature("TLVersion", "SystemInformation", "Producer version.", [] { return "1.0"; }),
          TextFeature("TLType", "SystemInformation", "Transport layer type.", [] { return "GEV"; }),
          addresses, timeout});
}

// An integer feature of the interface's action, writable up to `largest`.
PortFeature ActionField(const char* name, const char* tooltip, std::uint64_t& field,
                        std::uint64_t largest) {
  // Both lambdas refer to `field` itself, so it must live as long as the port. Here the fields and
  // the port belong to the same Interface.
  auto f = IntegerFeature(name, "ActionControl", tooltip,
                          [&field] { return static_cast<std::int64_t>(field); });
  f.setInteger = [&field, largest](std::int64_t value) {
    // The sign is checked before the cast, which would turn -1 into a huge unsigned number. With a
    // limit of 0xFFFFFFFF, that value is accepted and 0x100000000 refused.
    if (value < 0 || static_cast<std::uint64_t>(value) > largest) return false;
    field = static_cast<std::uint64_t>(value);
    return true;
  };
  return f;
}

constexpr auto kActionTimeout = std::chrono::milliseconds(200);
constexpr std::uint64_t kLargest32 = 0xFFFFFFFF;

Interface::Interface(System& s, HostInterface h)
    : Module(Kind::kInterface), system(s), host(std::move(h)) {
  // The casts to 32 bits lose nothing, because ActionField caps the keys and the mask at
  // kLargest32. The command reports success even if no device acknowledges; the count, overwritten
  // by each command, tells how many did.
  const auto fire = [this] {
    protocol::ActionCommand action;
    action.deviceKey = static_cast<std::uint32_t>(actionDeviceKey);
    action.groupKey = static_cast<std::uint32_t>(actionGroupKey);
    action.groupMask = static_cast<std::uint32_t>(actionGroupMask);
    // A time of 0 leaves the action's time unset, which makes it unscheduled.
    if (actionTime != 0) action.actionTime = actionTime;
    std::vector<std::uint32_t> addresses;
    for (const auto& d : devices) addresses.push_back(d.address);
    actionAcknowledged = SendAction(host, addresses, action, kActionTimeout);
    return true;
  };
  // The scheduled time is capped at the largest signed 64-bit value, because integer features are
  // read and written as std::int64_t and a larger time would read back negative.
  port = std::make_unique<ModulePort>(
      "KdGevInterface",
      std::vector<PortFeature>{
          TextFeature("InterfaceID", "InterfaceInformation", "Interface ID.",
                      [this] { return host.Id(); }),
          TextFeature("InterfaceType", "InterfaceInformation", "Transport layer type.",
                      [] { return "GEV"; }),
          TextFeature("GevInterfaceName", "InterfaceInformation",
                      "The host's name of the interface.", [this] { return host.name; }),
          IntegerFeature("GevInterfaceMACAddress", "InterfaceInformation", "MAC address.",
                         [this] { return static_cast<std::int64_t>(host.mac); }),
          IntegerFeature("GevInterfaceSubnetIPAddress", "InterfaceInformation", "IPv4 address.",
                         [this] { return static_cast<std::int64_t>(host.address); }),
          IntegerFeature("GevInterfaceSubnetMask", "InterfaceInformation", "IPv4 subnet mask.",
                         [this] { return static_cast<std::int64_t>(host.mask); }),
          IntegerFeature("GevInterfaceGateway", "InterfaceInformation", "IPv4 default gateway.",
                         [this] { return static_cast<std::int64_t>(host.gateway); }),
          IntegerFeature("DeviceCount", "DeviceEnumeration", "Devices found by the last update.",
                         [this] { return static_cast<std::int64_t>(devices.size()); }),
          ActionField("ActionDeviceKey", "The device key ACTION_CMD carries.", actionDeviceKey,
                      kLargest32),
          ActionField("ActionGroupKey", "The group key ACTION_CMD carries.", actionGroupKey,
                      kLargest32),
          ActionField("ActionGroupMask", "The group mask ACTION_CMD carries.", actionGroupMask,
                      kLargest32),
          ActionField("ActionScheduledTime",
                      "Device time at which the action fires; 0: at once, unscheduled.", actionTime,
                      ~std::uint64_t{0} >> 1),
          CommandFeature("ActionCommand", "ActionControl",
                         "Sends ACTION_CMD to every device of the last update and waits up to "
                         "200 ms for their acknowledgements.",
                         fire),
          IntegerFeature("ActionAcknowledgeCount", "ActionControl",
                         "Devices that acknowledged the last ActionCommand.",
                         [this] { return static_cast<std::int64_t>(actionAcknowledged); })});
}

}  // namespace kdgige

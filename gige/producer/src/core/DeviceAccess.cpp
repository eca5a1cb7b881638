/*
 * Opens a device in the requested access mode, closes it again, and tells what access is still to
 * be had. Opening connects a control channel, claims the privilege register, starts the heartbeat
 * and message channel for a controlling mode, and enters the device in the handle table and the
 * interface's `open` map at the end, so a failed open leaves no trace in the tree. Closing runs
 * roughly backwards: the threads stop first, then the privilege is given back, then waiting
 * callers are woken and the handles go. The `open` map belongs to the tree that Lock() guards.
 */
#include "core/DeviceAccess.h"

#include <algorithm>
#include <cstring>

#include "core/StreamControl.h"
#include "protocol/Bootstrap.h"
#include "protocol/Discovery.h"
#include "protocol/GvcpHeader.h"

namespace kdgige {
namespace {

namespace bs = protocol::bootstrap;

// Either bit means that some application controls the device. As a mask it also keeps the
// register's other bits out of the comparison in TakeAccess.
constexpr std::uint32_t kHeldBits = bs::kPrivilegeExclusive | bs::kPrivilegeControl;
// Stands in when the heartbeat register can't be read or reads 0.
constexpr std::uint32_t kDefaultHeartbeatMs = 3000;

// The getters run at each read and refer into `d`, so the port must not outlive the device, which
// owns it. `identity` is itself a reference into `d.found`, so capturing it by reference stays
// valid after this function returns.
std::unique_ptr<ModulePort> DevicePort(Device& d) {
  const auto& identity = d.found.identity;
  auto timeout = IntegerFeature("GevControlTimeout", "GevControl",
                                "Milliseconds one GVCP command waits for its answer.",
                                [&d] { return d.channel->Timing().timeout.count(); });
  timeout.setInteger = [&d](std::int64_t ms) {
    if (ms < 1 || ms > 60000) return false;
    // Timing carries the timeout and the retries together, so the current pair is read, one part
    // changed and the pair written back; building a fresh one would reset the retries.
    auto timing = d.channel->Timing();
    timing.timeout = std::chrono::milliseconds(ms);
    d.channel->SetTiming(timing);
    return true;
  };
  auto retries = IntegerFeature("GevControlRetries", "GevControl",
                                "Times a GVCP command is sent again without an answer.",
                                [&d] { return d.channel->Timing().retries; });
  retries.setInteger = [&d](std::int64_t n) {
    // 0 is allowed and means that an unanswered command is not repeated. A refused value leaves
    // the timing as it was.
    if (n < 0 || n > 100) return false;
    auto timing = d.channel->Timing();
    timing.retries = static_cast<int>(n);
    d.channel->SetTiming(timing);
    return true;
  };
  return std::make_unique<ModulePort>(
      "KdGevDevice",
      std::vector<PortFeature>{
          TextFeature("DeviceID", "DeviceInformation", "Device ID.", [&d] { return d.id; }),
          TextFeature("DeviceVendorName", "DeviceInformation", "Maker of the device.",
                      [&identity] { return identity.manufacturer; }),
          TextFeature("DeviceModelName", "DeviceInformation", "Model of the device.",
                      [&identity] { return identity.model; }),
          TextFeature("DeviceSerialNumber", "DeviceInformation", "Serial number.",
                      [&identity] { return identity.serial; }),
          TextFeature("DeviceType", "DeviceInformation", "Transport layer type.",
                      [] { return "GEV"; }),
          IntegerFeature("GevDeviceIPAddress", "DeviceInformation", "IPv4 address.",
                         [&d] { return static_cast<std::int64_t>(d.found.address); }),
          IntegerFeature("GevDeviceSubnetMask", "DeviceInformation", "IPv4 subnet mask.",
                         [&identity] { return static_cast<std::int64_t>(identity.subnet); }),
          IntegerFeature("GevDeviceGateway", "DeviceInformation", "IPv4 default gateway.",
                         [&identity] { return static_cast<std::int64_t>(identity.gateway); }),
          IntegerFeature("GevDeviceMACAddress", "DeviceInformation", "MAC address.",
                         [&identity] { return static_cast<std::int64_t>(identity.mac); }),
          IntegerFeature("GevHeartbeatTimeout", "GevControl",
                         "The device's heartbeat timeout in milliseconds.",
                         [&d] { return static_cast<std::int64_t>(d.heartbeatTimeoutMs); }),
          timeout, retries,
          IntegerFeature("GevControlRetriesUsed", "GevControl",
                         "Commands sent again so far for want of an answer.",
                         [&d] { return static_cast<std::int64_t>(d.channel->Retries()); }),
          IntegerFeature("GevControlPendingAcks", "GevControl",
                         "PENDING_ACK answers received so far.",
                         [&d] { return static_cast<std::int64_t>(d.channel->PendingAcks()); }),
          IntegerFeature("GevErrorEventsDropped", "GevControl",
                         "Error events pushed out of the full queue of the registered error "
                         "event before the host took them.",
                         [&d] { return static_cast<std::int64_t>(d.errors.Dropped()); })});
}

// Decides whether the device gets a heartbeat, PENDING_ACK and a message channel, and whether
// closing has a privilege to give back.
bool Controls(std::int32_t access) {
  return access == GenTL::DEVICE_ACCESS_EXCLUSIVE || access == GenTL::DEVICE_ACCESS_CONTROL;
}

// Claims the device by reading the privilege, checking that nobody holds it, writing the wanted
// bit and reading it back. The read-only mode writes nothing.
GenTL::GC_ERROR TakeAccess(Device& d, std::int32_t access) {
  std::uint32_t privilege = 0;
  GenTL::GC_ERROR error = d.channel->ReadRegister(bs::kControlPrivilege, privilege);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  if (access == GenTL::DEVICE_ACCESS_READONLY) {
    // Just the exclusive bit bars a reader; a device under another application's plain control can
    // still be opened read-only.
    return (privilege & bs::kPrivilegeExclusive) ? GenTL::GC_ERR_ACCESS_DENIED
                                                 : GenTL::GC_ERR_SUCCESS;
  }
  if (!Controls(access)) return GenTL::GC_ERR_INVALID_PARAMETER;
  // Another application holds the device: a fresh channel of ours never does.
  if (privilege & kHeldBits) return GenTL::GC_ERR_ACCESS_DENIED;
  const std::uint32_t wanted =
      access == GenTL::DEVICE_ACCESS_EXCLUSIVE ? bs::kPrivilegeExclusive : bs::kPrivilegeControl;
  error = d.channel->WriteRegister(bs::kControlPrivilege, wanted);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  // Some devices drop a refused write without a word: the register tells the truth.
  error = d.channel->ReadRegister(bs::kControlPrivilege, privilege);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  // With exclusive access wanted, a register that reads back 0 or the control bit differs from
  // `wanted`, and the open is denied although the write was acknowledged.
  return (privilege & kHeldBits) == wanted ? GenTL::GC_ERR_SUCCESS : GenTL::GC_ERR_ACCESS_DENIED;
}

// Points the device's message channel at a socket of ours; its events go to the registered
// remote-device event. A device that refuses keeps no message channel.
void StartMessages(Device& d) {
  // The raw pointer holds for as long as the thread runs: Device declares `messages` after
  // `remote`, so `messages` is destroyed, and thereby stopped, first.
  RemotePort* remote = d.remote.get();
  // Each event's data as EventGetData gives it: the record's length, then the record.
  const auto deliver = [remote](std::vector<std::uint8_t> record) {
    // A 24-byte record becomes 28 bytes: four bytes holding 24 in host byte order, then the
    // record.
    const auto length = static_cast<std::uint32_t>(record.size());
    std::vector<std::uint8_t> data(sizeof length);
    std::memcpy(data.data(), &length, sizeof length);
    data.insert(data.end(), record.begin(), record.end());
    std::lock_guard lock(remote->eventMutex);
    // While no event is registered, the record is dropped.
    if (remote->remoteEvent) remote->remoteEvent->Push(std::move(data));
  };
  // The socket comes before the register writes, because its port is known once it is bound and
  // the device's first event must find it listening. If it can't be opened, the device stays
  // usable without messages.
  if (!d.messages.Open(d.interface.host.address, d.found.address, deliver)) return;
  if (d.channel->WriteRegister(bs::kMessageDestination, d.interface.host.address) != 0 ||
      d.channel->WriteRegister(bs::kMessagePort, d.messages.Port()) != 0) {
    d.messages.Stop();
  }
}

// A device sends PENDING_ACK for a slow command only when its controller asked for it;
// without, a write slower than the retries wait fails, and its copies queue behind it.
void EnablePendingAck(Device& d) {
  std::uint32_t capability = 0, configuration = 0;
  if (d.channel->ReadRegister(bs::kGvcpCapability, capability) != GenTL::GC_ERR_SUCCESS ||
      !(capability & bs::kCapPendingAck) ||
      d.channel->ReadRegister(bs::kGvcpConfiguration, configuration) != GenTL::GC_ERR_SUCCESS ||
      (configuration & bs::kConfigPendingAck)) {
    return;
  }
  // The OR keeps the other configuration bits as the device had them. The result isn't looked at,
  // so a refusal doesn't stop the open.
  d.channel->WriteRegister(bs::kGvcpConfiguration, configuration | bs::kConfigPendingAck);
}

}  // namespace

// A device without a serial number is listed under its address, so its ID changes when the address
// does. Otherwise the ID joins maker and serial, such as "Maker-0042".
std::string DeviceId(const FoundDevice& found) {
  const auto& identity = found.identity;
  if (identity.serial.empty()) return protocol::Ipv4Text(found.address);
  return identity.manufacturer + "-" + identity.serial;
}

GenTL::GC_ERROR OpenDevice(Interface& interface, const FoundDevice& listed, const std::string& id,
                           std::int32_t access, std::shared_ptr<Device>& out) {
  // One opening per ID within this process, whatever the mode: a second read-only open is refused
  // too.
  if (interface.open.count(id) != 0) return GenTL::GC_ERR_RESOURCE_IN_USE;
  const FoundDevice* found = &listed;
  // Device takes its own copy of the entry, so it doesn't depend on the interface's device list,
  // which a later update may replace.
  auto device = std::make_shared<Device>(interface, *found, id);
  device->channel = std::make_shared<ControlChannel>();
  if (!device->channel->Open(interface.host.address, {found->address, protocol::kGvcpPort})) {
    return GenTL::GC_ERR_IO;
  }
  GenTL::GC_ERROR error = TakeAccess(*device, access);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  device->access = access;
  std::uint32_t value = 0;
  device->heartbeatTimeoutMs =
      device->channel->ReadRegister(bs::kHeartbeatTimeout, value) == 0 && value > 0
          ? value
          : kDefaultHeartbeatMs;
  // A failed read counts as one stream channel, while a 0 the device reports is kept.
  device->streamChannels =
      device->channel->ReadRegister(bs::kStreamChannels, value) == 0 ? value : 1;
  // The heartbeat starts soon after control is taken, because a GigE Vision device takes control
  // back from an application that stays silent longer than the heartbeat timeout.
  if (Controls(access)) {
    EnablePendingAck(*device);
    Device* d = device.get();  // the heartbeat is joined before the device goes
    device->heartbeat.Start(device->channel, std::chrono::milliseconds(device->heartbeatTimeoutMs),
                            [d](GenTL::GC_ERROR code, const std::string& why) {
                              d->errors.Post(code, "control of the device " + d->id + " at " +
                                                       protocol::Ipv4Text(d->found.address) +
                                                       " is lost: " + why);
                            });
  }
  device->port = DevicePort(*device);
  device->remote = std::make_shared<RemotePort>(device->channel, access);
  device->description = std::make_shared<DeviceDescription>(device->channel);
  // Messages need control, since opening the channel writes registers. A failed read is treated
  // like a device with no message channel.
  if (Controls(access) && device->channel->ReadRegister(bs::kMessageChannels, value) == 0 &&
      value > 0) {
    StartMessages(*device);
  }
  // Registration waits until the ports, the channel and the description are set, so no handle
  // lookup can find a half-built device.
  Register(device);
  Register(device->remote);
  interface.open[id] = device;
  out = device;
  return GenTL::GC_ERR_SUCCESS;
}

// The order matters throughout. The stream goes first because its `owner` pointer is valid only
// while the device is open, and the threads stop before the objects they post to are let go.
void CloseDevice(Device& device) {
  const auto keep = device.shared_from_this();  // the interface's list holds the last share
  const std::string id = device.id;
  if (device.stream) CloseStream(*device.stream);
  device.stream.reset();
  device.messages.Stop();
  // Stopped before the privilege is cleared below, so that giving up control on purpose can't be
  // taken for losing it.
  device.heartbeat.Stop();
  device.errors.Attach(nullptr);
  device.description.reset();
  if (Controls(device.access)) {
    // The message port is zeroed while control is still held; once the privilege is gone the
    // device may refuse the write. The results are ignored, as the device may no longer answer and
    // the close must go on.
    device.channel->WriteRegister(bs::kMessagePort, 0);
    device.channel->WriteRegister(bs::kControlPrivilege, 0);
  }
  {
    // A call in progress may still share the remote port after the close, so its event is released
    // here under the mutex that guards it.
    std::lock_guard lock(device.remote->eventMutex);
    device.remote->remoteEvent.reset();
  }
  // Waiting EventGetData calls are woken before the handles disappear; the calls keep the events
  // alive through their own shares.
  DropEvents(*device.remote);
  DropEvents(device);
  Unregister(*device.remote);
  Unregister(device);
  device.interface.open.erase(id);
}

std::int32_t AccessStatus(Interface& interface, const FoundDevice& found, const std::string& id) {
  // A device this process holds is answered from the map, without traffic. A probe would see our
  // own privilege and take it for another application's.
  if (const auto open = interface.open.find(id); open != interface.open.end()) {
    return open->second->access == GenTL::DEVICE_ACCESS_READONLY
               ? GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY
               : GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE;
  }
  ControlChannel probe;
  std::uint32_t privilege = 0;
  // Short timing, as a listing may ask this of many devices: a silent one costs two sends of 100
  // ms, about 200 ms, and is then reported as unknown.
  probe.SetTiming({std::chrono::milliseconds(100), 1});
  if (!probe.Open(interface.host.address, {found.address, protocol::kGvcpPort}) ||
      probe.ReadRegister(bs::kControlPrivilege, privilege) != GenTL::GC_ERR_SUCCESS) {
    return GenTL::DEVICE_ACCESS_STATUS_UNKNOWN;
  }
  // Exclusive is tested first, so it wins if both bits are set. The answers match TakeAccess:
  // exclusive shuts out readers, control leaves reading open.
  if (privilege & bs::kPrivilegeExclusive) return GenTL::DEVICE_ACCESS_STATUS_NOACCESS;
  if (privilege & bs::kPrivilegeControl) return GenTL::DEVICE_ACCESS_STATUS_READONLY;
  return GenTL::DEVICE_ACCESS_STATUS_READWRITE;
}

Device::Device(Interface& i, FoundDevice f, std::string deviceId)
    : Module(Kind::kDevice), interface(i), found(std::move(f)), id(std::move(deviceId)) {}

// Members are destroyed in reverse order of declaration, so `errors` would go before `heartbeat`.
// Stopping the heartbeat here keeps its callback from posting to a destroyed queue.
Device::~Device() {
  heartbeat.Stop();
}

}  // namespace kdgige

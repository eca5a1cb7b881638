// The producer's module tree: system → interfaces → devices → remote port and data stream →
// buffers, and events on a module. A handle is the module's address; the handle table answers
// whether a handle is live and of the kind a call expects, and keeps the module alive for the
// length of the call that found it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "control/ControlChannel.h"
#include "control/DiscoveryScan.h"
#include "control/Heartbeat.h"
#include "control/MessageChannel.h"
#include "core/ErrorEvents.h"
#include "net/HostInterfaces.h"
#include "ports/ModulePort.h"
#include "ports/RemoteDescription.h"
#include "stream/FrameAssembler.h"
#include "stream/Receiver.h"

namespace kdgige {

enum class Kind { kSystem, kInterface, kDevice, kRemotePort, kStream, kBuffer, kEvent };

struct Module : std::enable_shared_from_this<Module> {
  explicit Module(Kind k) : kind(k) {}
  virtual ~Module() = default;
  void* Handle() { return this; }
  // The module's own register space, when it is a port.
  virtual const ModulePort* Port() const { return nullptr; }
  const Kind kind;
  std::map<std::int32_t, std::shared_ptr<struct Event>> events;  // by type; under Lock()
};

struct Interface;
struct Device;
struct Stream;

struct System : Module {
  System();
  const ModulePort* Port() const override { return port.get(); }
  std::vector<HostInterface> hosts;  // the list as of the last update
  std::map<std::string, std::shared_ptr<Interface>> open;
  std::vector<std::uint32_t> unicastTargets;
  std::int64_t discoveryTimeoutMs = 300;
  std::unique_ptr<ModulePort> port;
};

struct Interface : Module {
  Interface(System& system, HostInterface host);
  const ModulePort* Port() const override { return port.get(); }
  System& system;
  HostInterface host;
  std::vector<FoundDevice> devices;  // as of the last update
  std::map<std::string, std::shared_ptr<Device>> open;
  // What ActionCommand sends (a scheduled time of 0: at once), and the answers it had.
  std::uint64_t actionDeviceKey = 0, actionGroupKey = 0, actionGroupMask = 0, actionTime = 0;
  std::size_t actionAcknowledged = 0;
  std::unique_ptr<ModulePort> port;
};

// Shares the device's channel, so that a call in progress outlives a concurrent close.
struct RemotePort : Module {
  RemotePort(std::shared_ptr<ControlChannel> c, std::int32_t a)
      : Module(Kind::kRemotePort), channel(std::move(c)), access(a) {}
  std::shared_ptr<ControlChannel> channel;
  std::int32_t access;
  // The registered remote-device event (on this port or on its device), for the message
  // channel's thread, which never takes the tree's lock: closing the device joins it while
  // holding that.
  std::mutex eventMutex;
  std::shared_ptr<struct Event> remoteEvent;
};

struct Device : Module {
  Device(Interface& interface, FoundDevice found, std::string id);
  ~Device() override;
  const ModulePort* Port() const override { return port.get(); }
  Interface& interface;
  FoundDevice found;
  std::string id;
  std::int32_t access = GenTL::DEVICE_ACCESS_NONE;
  std::shared_ptr<ControlChannel> channel;
  Heartbeat heartbeat;
  std::uint32_t heartbeatTimeoutMs = 0;
  std::uint32_t streamChannels = 0;
  std::shared_ptr<RemotePort> remote;
  std::shared_ptr<Stream> stream;  // open stream, if any
  std::unique_ptr<ModulePort> port;
  MessageChannel messages;  // while open in a controlling mode, when the device has one
  ErrorEvents errors;       // control lost
  // The device's own description, for the payload size its stream reports; released at
  // close.
  std::shared_ptr<DeviceDescription> description;
};

struct Buffer : Module {
  Buffer() : Module(Kind::kBuffer) {}
  std::unique_ptr<std::uint8_t, void (*)(void*)> owned{nullptr, &std::free};
  std::uint8_t* data = nullptr;
  std::size_t size = 0;
  void* userPointer = nullptr;
  enum class State { kAnnounced, kQueued, kFilling, kOutput } state = State::kAnnounced;
  bool newData = false;
  FrameInfo frame;
};

// A registered event. New-buffer events wait on their stream's output queue (under the
// stream's mutex); every other kind has its own queue of data.
struct Event : Module {
  explicit Event(std::int32_t t) : Module(Kind::kEvent), type(t) {}
  std::int32_t type;
  std::weak_ptr<struct Stream> stream;  // new-buffer events; the stream owns the event
  std::mutex mutex;                     // the fields below, for other events
  std::condition_variable arrived;
  std::deque<std::vector<std::uint8_t>> queue;
  std::uint64_t fired = 0;    // new-buffer events: under the stream's mutex
  std::uint64_t dropped = 0;  // pushed out of a full queue unread

  // Queues one event's data and wakes a waiting EventGetData (at most kMostQueued kept: a
  // full queue drops its oldest).
  void Push(std::vector<std::uint8_t> data);
  static constexpr std::size_t kMostQueued = 1024;
  // The most bytes one event's data takes (EVENT_SIZE_MAX).
  static constexpr std::size_t kLargestData = 1024;
  bool killed = false;  // wakes one waiting EventGetData with GC_ERR_ABORT
};

struct Stream : Module, FrameSink {
  Stream(Device& device, std::string id);
  ~Stream() override;
  const ModulePort* Port() const override { return port.get(); }

  bool Acquire(Target& target) override;
  void Deliver(const Target& target, const FrameInfo& frame) override;
  void Release(const Target& target) override;

  std::string id;
  Device* owner;  // valid while the stream is open: closing the device closes it first
  std::shared_ptr<ControlChannel> channel;
  std::shared_ptr<DeviceDescription> description;  // the device's, shared for a concurrent close
  std::uint32_t deviceAddress = 0;
  std::uint32_t localAddress = 0;
  Receiver receiver;
  std::size_t packetSize = 0;    // GVSP datagram bytes
  std::size_t socketBuffer = 0;  // granted
  std::unique_ptr<ModulePort> port;
  ErrorEvents errors;  // frames given up, a socket buffer short of a frame

  // Guarded by `mutex`: the queues, the buffers' states and the event.
  std::mutex mutex;
  std::condition_variable filled;
  std::map<void*, std::shared_ptr<Buffer>> buffers;
  std::deque<Buffer*> input;
  std::deque<Buffer*> output;
  Event* newBuffer = nullptr;  // registered in `events`
  bool acquiring = false;
  std::uint64_t delivered = 0;
  std::uint64_t started = 0;
};

// The producer's whole state; `Lock()` guards the tree and the handle table. It is always
// taken before a stream's mutex, never while holding one.
std::unique_lock<std::recursive_mutex> Lock();
bool& Initialized();
std::shared_ptr<System>& TheSystem();

void Register(const std::shared_ptr<Module>& module);
// Unregisters the events of a module that closes, waking whoever waits on them.
void DropEvents(Module& module);
void Unregister(Module& module);
std::shared_ptr<Module> FindModule(void* handle);

template <typename T, Kind kKind>
std::shared_ptr<T> Find(void* handle) {
  auto module = FindModule(handle);
  if (!module || module->kind != kKind) return nullptr;
  return std::static_pointer_cast<T>(module);
}

}  // namespace kdgige

// The state of each module that its children and events reach through the parent chain.
// A child owns its parent's state, never the parent object, so no reference cycle forms.
//
// Host threads may call into one tree at the same time, and a system may be destroyed while
// its children are in use elsewhere: handles are atomics, and the producer library is taken
// as a share (Library()) that the caller keeps for the duration of one call. A caller that
// keeps its own share asks only whether the system still holds that library (HeldLibrary()),
// which costs no reference counting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "frame/ModuleSession.h"
#include "frame/ProducerLibrary.h"

namespace KdGenericDeviceAccess::detail {

struct SystemState {
  explicit SystemState(std::string producerPath) : path(std::move(producerPath)) {}

  // The producer library, or none before the first load and after the system is destroyed.
  LibraryShare Library() const noexcept { return std::atomic_load(&library_); }
  // The library the system holds now, for comparison only: never call through it.
  const ProducerLibrary* HeldLibrary() const noexcept { return held_.load(); }
  void SetLibrary(LibraryShare library) noexcept {
    held_ = library.get();
    std::atomic_store(&library_, std::move(library));
  }

  const std::string path;
  std::atomic<GenTL::TL_HANDLE> tlHandle{nullptr};
  // Whether the interface list was filled from the producer since the last Open: until it
  // is, the update's changed flag is not trusted (producers that never write it exist).
  std::atomic<bool> interfacesFetched{false};
  // The open period its feature map and its interfaces' sessions belong to.
  SessionSlot session;

 private:
  LibraryShare library_;  // accessed only through the atomic shared_ptr functions
  std::atomic<const ProducerLibrary*> held_{nullptr};
};

struct InterfaceState {
  InterfaceState(std::string interfaceID, std::shared_ptr<SystemState> parent)
      : id(std::move(interfaceID)), system(std::move(parent)) {}

  LibraryShare Library() const noexcept { return system->Library(); }
  const ProducerLibrary* HeldLibrary() const noexcept { return system->HeldLibrary(); }

  // The handles for a producer call; they raise once the system closed the interface. Once
  // the system is gone no call reaches the producer through it, and every lookup reports the
  // missing entry point instead, as it does for the system's other children.
  GenTL::IF_HANDLE Handle() const {
    RequireNotClosedWithParent();
    return handle.load();
  }
  GenTL::TL_HANDLE SystemHandle() const {
    RequireNotClosedWithParent();
    return system->tlHandle.load();
  }
  void RequireNotClosedWithParent() const {
    if (closedWithSystem && HeldLibrary() != nullptr)
      throw std::logic_error("the interface was closed with its system");
  }

  const std::string id;
  std::atomic<GenTL::IF_HANDLE> handle{nullptr};
  // Set when the system closed under the interface: its handles are gone at the producer, so
  // nothing of it may reach the producer until the system is open again.
  std::atomic<bool> closedWithSystem{false};
  SessionSlot session;
  const std::shared_ptr<SystemState> system;
};

struct DeviceState {
  DeviceState(std::string deviceID, std::shared_ptr<InterfaceState> parent)
      : id(std::move(deviceID)), interface(std::move(parent)) {}

  LibraryShare Library() const noexcept { return interface->Library(); }
  const ProducerLibrary* HeldLibrary() const noexcept { return interface->HeldLibrary(); }

  // The handles for a producer call; they raise once the interface closed the device.
  GenTL::DEV_HANDLE Handle() const {
    RequireNotClosedWithParent();
    return handle.load();
  }
  GenTL::IF_HANDLE InterfaceHandle() const {
    RequireNotClosedWithParent();
    return interface->Handle();
  }
  void RequireNotClosedWithParent() const {
    if (closedWithInterface && HeldLibrary() != nullptr)
      throw std::logic_error("the device was closed with its interface");
  }

  const std::string id;
  std::atomic<GenTL::DEV_HANDLE> handle{nullptr};
  std::atomic<GenTL::PORT_HANDLE> remotePortHandle{nullptr};
  // Set when the interface closed under the device (see InterfaceState::closedWithSystem).
  std::atomic<bool> closedWithInterface{false};
  // The device module's and the remote device's open periods (the remote port goes with the
  // device).
  SessionSlot session;
  SessionSlot remoteSession;
  const std::shared_ptr<InterfaceState> interface;
};

struct EventState;

struct DataStreamState {
  DataStreamState(std::string streamID, std::shared_ptr<DeviceState> parent)
      : id(std::move(streamID)), device(std::move(parent)) {}

  LibraryShare Library() const noexcept { return device->Library(); }
  const ProducerLibrary* HeldLibrary() const noexcept { return device->HeldLibrary(); }

  // The handles for a producer call; they raise once the device closed the stream.
  GenTL::DS_HANDLE Handle() const {
    RequireNotClosedWithParent();
    return handle.load();
  }
  GenTL::DEV_HANDLE DeviceHandle() const {
    RequireNotClosedWithParent();
    return device->Handle();
  }
  void RequireNotClosedWithParent() const {
    if (closedWithDevice && HeldLibrary() != nullptr)
      throw std::logic_error("the data stream was closed with its device");
  }

  const std::string id;
  std::atomic<GenTL::DS_HANDLE> handle{nullptr};
  // Set when the device closed the stream under it: the producer freed the stream with its
  // buffers and events, so nothing of them may reach the producer again.
  std::atomic<bool> closedWithDevice{false};
  SessionSlot session;
  const std::shared_ptr<DeviceState> device;
  // Where GetFilledBuffer starts its next search: after the previous match, since buffers
  // mostly come back in the order they were queued. Only a hint.
  std::atomic<std::size_t> nextFilledBuffer{0};

  // What the device releases before it closes the stream: the announced buffers and the
  // events registered on the stream. `registryMutex` is never held during a producer call.
  std::mutex registryMutex;
  std::vector<void*> announcedBuffers;
  std::vector<std::weak_ptr<EventState>> registeredEvents;
};

// The library for one call by a holder of its own share `own`: `own` itself while the
// system still holds that very library (`own` keeps it loaded, so its address cannot have
// been reused), none once the system holds none, else the system's current one, taken into
// `current`.
template <typename State>
const LibraryShare& LibraryForCall(const State& state, const LibraryShare& own,
                                   LibraryShare& current) noexcept {
  const ProducerLibrary* const held = state.HeldLibrary();
  if (held != nullptr && held == own.get()) return own;
  if (held != nullptr) current = state.Library();
  return current;
}

// A registered event. Written only while it is being registered, before the host sees it.
struct EventState {
  EventState(std::int32_t type, LibraryShare producer, void* source)
      : eventType(type), library(std::move(producer)), sourceHandle(source) {}

  const std::int32_t eventType;
  // Keeps the library that the entry points below point into loaded.
  const LibraryShare library;
  std::uint32_t maxEventSize = 0;
  std::uint32_t maxInfoDataSize = 0;
  GenTL::EVENT_HANDLE eventHandle = nullptr;
  // The stream the event belongs to (registered on it or on one of its buffers), or none.
  std::shared_ptr<DataStreamState> stream;
  // The event handle for a producer call; raises once the stream was closed with its device.
  GenTL::EVENT_HANDLE Handle() const {
    if (stream) stream->RequireNotClosedWithParent();
    return eventHandle;
  }
  GenTL::EVENTSRC_HANDLE SourceHandle() const {
    if (stream) stream->RequireNotClosedWithParent();
    return sourceHandle;
  }
  GenTL::PEventGetData getData = nullptr;
  GenTL::PEventGetDataInfo getDataInfo = nullptr;
  GenTL::PEventGetInfo getInfo = nullptr;
  const GenTL::EVENTSRC_HANDLE sourceHandle;
};

}  // namespace KdGenericDeviceAccess::detail

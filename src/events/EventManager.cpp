#include "KdGenericDeviceAccess/EventManager.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <type_traits>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Event.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "KdGenericDeviceAccess/System.h"
#include "events/EventQueries.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::RunOperation;

namespace {

constexpr std::string_view kRegisterContext = "CEventManager RegisterEvent";

// The module an event is registered on: the library, the module handle as it is now (a module
// that is not open gives 0, whose refusal the registration reports) and, for a stream or one
// of its buffers, the stream, whose device may close it.
struct Source {
  detail::LibraryShare library;
  void* handle;
  std::shared_ptr<detail::DataStreamState> stream;
  // Raises when the module's parent closed it; asked only while the library is loaded, so
  // that a system that is gone reports its missing entry points as every other call does.
  std::function<void()> requireOpen;
};

std::shared_ptr<CEvent> RegisterOn(Source source, std::int32_t eventType, bool onStream) {
  if (source.library && source.requireOpen) source.requireOpen();
  auto state =
      std::make_shared<detail::EventState>(eventType, std::move(source.library), source.handle);
  state->stream = std::move(source.stream);
  auto event = std::make_shared<CEvent>(detail::InternalAccess::Key(), state);
  if (!detail::InitializeEvent(*state)) return nullptr;
  // The device unregisters what is still registered on a stream before closing it.
  if (onStream) {
    std::lock_guard<std::mutex> lock(state->stream->registryMutex);
    state->stream->registeredEvents.push_back(state);
  }
  return event;
}

// Runs one overload's selection and registration inside the operation's handler.
template <typename Module, typename Select>
std::shared_ptr<CEvent> Register(const std::shared_ptr<Module>& object, std::int32_t eventType,
                                 Select&& selectSource) {
  if (!object) return nullptr;
  return RunOperation(kRegisterContext, [&] {
    return RegisterOn(selectSource(*object), eventType, std::is_same_v<Module, CDataStream>);
  });
}

// Device events about features and the remote device arrive on the remote device port.
bool IsRemoteDeviceEvent(std::int32_t eventType) {
  return eventType == GenTL::EVENT_FEATURE_INVALIDATE || eventType == GenTL::EVENT_FEATURE_CHANGE ||
         eventType == GenTL::EVENT_REMOTE_DEVICE;
}

}  // namespace

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CBuffer>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CBuffer& buffer) {
    const auto& stream = detail::InternalAccess::Parent(buffer);
    return Source{stream->Library(), detail::InternalAccess::Handle(buffer), stream,
                  [&stream] { stream->RequireNotClosedWithParent(); }};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDataStream>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CDataStream& stream) {
    const auto& state = detail::InternalAccess::State(stream);
    return Source{state->Library(), state->handle.load(), state,
                  [&state] { state->RequireNotClosedWithParent(); }};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDevice>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [eventType](const CDevice& device) {
    const auto& state = *detail::InternalAccess::State(device);
    return Source{
        state.Library(),
        IsRemoteDeviceEvent(eventType) ? state.remotePortHandle.load() : state.handle.load(),
        nullptr, [&state] { state.RequireNotClosedWithParent(); }};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CInterface>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CInterface& interface) {
    const auto& state = *detail::InternalAccess::State(interface);
    return Source{state.Library(), state.handle.load(), nullptr,
                  [&state] { state.RequireNotClosedWithParent(); }};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CSystem>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CSystem& system) {
    return Source{detail::InternalAccess::State(system)->Library(),
                  detail::InternalAccess::State(system)->tlHandle.load(),
                  nullptr,
                  {}};
  });
}

void CEventManager::UnregisterEvent(const std::shared_ptr<CEvent>& event) {
  static constexpr std::string_view kContext = "CEventManager UnregisterEvent";
  RunOperation(kContext, [&] {
    if (!event || !detail::InternalAccess::State(*event))
      throw std::invalid_argument("no registered event given");
    const detail::EventState& state = *detail::InternalAccess::State(*event);
    // Looked up anew on every call; the event itself stays as it is.
    const auto unregister =
        detail::RequireEntryPoint<GenTL::PGCUnregisterEvent>(state.library, "GCUnregisterEvent");
    unregister.Call(kContext, state.SourceHandle(), state.eventType);
    if (state.stream) {
      std::lock_guard<std::mutex> lock(state.stream->registryMutex);
      auto& events = state.stream->registeredEvents;
      events.erase(std::remove_if(events.begin(), events.end(),
                                  [&](const auto& weak) {
                                    const auto held = weak.lock();
                                    return !held || held.get() == &state;
                                  }),
                   events.end());
    }
  });
}

}  // namespace KdGenericDeviceAccess

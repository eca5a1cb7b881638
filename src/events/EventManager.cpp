#include "KdGenericDeviceAccess/EventManager.h"

#include <stdexcept>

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

// Registers on the module handle as it is now; a module that is not open gives 0, whose
// refusal the registration reports.
std::shared_ptr<CEvent> RegisterOn(detail::LibraryShare library, void* sourceHandle,
                                   std::int32_t eventType) {
  auto event = std::make_shared<CEvent>(
      detail::InternalAccess::Key(),
      std::make_shared<detail::EventState>(eventType, std::move(library), sourceHandle));
  if (!detail::InitializeEvent(*detail::InternalAccess::State(*event))) return nullptr;
  return event;
}

// Runs one overload's selection and registration inside the operation's handler.
template <typename Module, typename Select>
std::shared_ptr<CEvent> Register(const std::shared_ptr<Module>& object, std::int32_t eventType,
                                 Select&& selectSource) {
  if (!object) return nullptr;
  return RunOperation(kRegisterContext, [&] {
    const auto [library, sourceHandle] = selectSource(*object);
    return RegisterOn(library, sourceHandle, eventType);
  });
}

// Device events about features and the remote device arrive on the remote device port.
bool IsRemoteDeviceEvent(std::int32_t eventType) {
  return eventType == GenTL::EVENT_FEATURE_INVALIDATE || eventType == GenTL::EVENT_FEATURE_CHANGE ||
         eventType == GenTL::EVENT_REMOTE_DEVICE;
}

using Source = std::pair<detail::LibraryShare, void*>;

}  // namespace

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CBuffer>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CBuffer& buffer) {
    return Source{detail::InternalAccess::Parent(buffer)->Library(),
                  detail::InternalAccess::Handle(buffer)};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDataStream>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CDataStream& stream) {
    return Source{detail::InternalAccess::State(stream)->Library(),
                  detail::InternalAccess::State(stream)->handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDevice>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [eventType](const CDevice& device) {
    const auto& state = *detail::InternalAccess::State(device);
    return Source{state.Library(), IsRemoteDeviceEvent(eventType) ? state.remotePortHandle.load()
                                                                  : state.handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CInterface>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CInterface& interface) {
    return Source{detail::InternalAccess::State(interface)->Library(),
                  detail::InternalAccess::State(interface)->handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CSystem>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CSystem& system) {
    return Source{detail::InternalAccess::State(system)->Library(),
                  detail::InternalAccess::State(system)->tlHandle.load()};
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
    unregister.Call(kContext, state.sourceHandle, state.eventType);
  });
}

}  // namespace KdGenericDeviceAccess

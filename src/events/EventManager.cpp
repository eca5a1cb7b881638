#include "KdGenericDeviceAccess/EventManager.h"

#include <stdexcept>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Event.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "KdGenericDeviceAccess/System.h"
#include "events/EventQueries.h"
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
      std::make_shared<detail::EventState>(eventType, std::move(library), sourceHandle));
  if (!detail::InitializeEvent(*event->State())) return nullptr;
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
    return Source{buffer.Parent()->Library(), buffer.Handle()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDataStream>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CDataStream& stream) {
    return Source{stream.State()->Library(), stream.State()->handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CDevice>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [eventType](const CDevice& device) {
    const auto& state = *device.State();
    return Source{state.Library(), IsRemoteDeviceEvent(eventType) ? state.remotePortHandle.load()
                                                                  : state.handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CInterface>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CInterface& interface) {
    return Source{interface.State()->Library(), interface.State()->handle.load()};
  });
}

std::shared_ptr<CEvent> CEventManager::RegisterEvent(const std::shared_ptr<CSystem>& object,
                                                     std::int32_t eventType) {
  return Register(object, eventType, [](const CSystem& system) {
    return Source{system.State()->Library(), system.State()->tlHandle.load()};
  });
}

void CEventManager::UnregisterEvent(const std::shared_ptr<CEvent>& event) {
  static constexpr std::string_view kContext = "CEventManager UnregisterEvent";
  RunOperation(kContext, [&] {
    if (!event || !event->State()) throw std::invalid_argument("no registered event given");
    const detail::EventState& state = *event->State();
    // Looked up anew on every call; the event itself stays as it is.
    const auto unregister =
        detail::RequireEntryPoint<GenTL::PGCUnregisterEvent>(state.library, "GCUnregisterEvent");
    unregister.Call(kContext, state.sourceHandle, state.eventType);
  });
}

}  // namespace KdGenericDeviceAccess

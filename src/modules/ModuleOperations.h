// Steps that the open and close operations of several modules share. Each runs inside the
// caller's operation handler and ends the operation on a reported failure.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "KdGenericDeviceAccess/FeatureMap.h"
#include "KdGenericDeviceAccess/Types.h"
#include "frame/InternalAccess.h"
#include "frame/ModuleSession.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess::detail {

// A new feature map over `port` for the module's open period `session`, published in `slot`;
// a map without features is a notice naming the module ("System", "Remote Device", ...), not
// a failure.
inline void PublishFeatureMap(std::shared_ptr<CFeatureMap>& slot, void* port,
                              const LibraryShare& library, StringMapping xmlTransformation,
                              const SessionShare& session) {
  const auto featureMap = std::make_shared<CFeatureMap>(InternalAccess::Key(), port, library,
                                                        std::move(xmlTransformation), session);
  std::atomic_store(&slot, featureMap);
  if (featureMap->Features().empty()) LogMessage("strErrNoFeaturesDefined", {session->Module()});
}

// Opens the child `id` of `parentHandle` with open(parent, id, &handle) and stores the handle
// in `slot`, which the failed call leaves as it was.
template <typename OpenFunction>
void* OpenChildModule(const LibraryShare& library, const char* name, std::string_view context,
                      void* parentHandle, const std::string& id, std::atomic<void*>& slot) {
  const auto open = RequireEntryPoint<OpenFunction>(library, name);
  void* handle = nullptr;
  open.Call(context, parentHandle, id.c_str(), &handle);
  slot = handle;
  return handle;
}

// Closes the module with close(handle); the handle is cleared only when the call succeeded.
template <typename CloseFunction>
void CloseModule(const LibraryShare& library, const char* name, std::string_view context,
                 std::atomic<void*>& slot) {
  const auto close = RequireEntryPoint<CloseFunction>(library, name);
  close.Call(context, slot.load());
  slot = nullptr;
}

// CloseModule for a child module, which its parent may have closed already: then nothing
// reaches the producer. The entry point is looked up first, so that a system that is gone
// reports the missing entry point as every other call does.
template <typename CloseFunction, typename State>
void CloseChildModule(const State& state, const char* name, std::string_view context,
                      std::atomic<void*>& slot) {
  const auto close = RequireEntryPoint<CloseFunction>(state.Library(), name);
  state.RequireNotClosedWithParent();
  close.Call(context, slot.load());
  slot = nullptr;
}

}  // namespace KdGenericDeviceAccess::detail

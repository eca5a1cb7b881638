/*
 * Releases the children of a closing module, from system to interface to device to stream.
 * Interfaces and devices go through their own Close, and a device's Close comes back here for its
 * streams, which are taken down directly with GenTL calls. A child's closed-with-parent flag is
 * set after its release, and also on a child that was never open, and a flagged child is skipped
 * on a later pass.
 */
#include "modules/ChildRelease.h"

#include <mutex>

#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Device.h"
#include "KdGenericDeviceAccess/Interface.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {
namespace {

// Each step has its own RunOperation, so a failing one does not keep the later ones from running.
// A stream with no handle, or one already marked, is left alone.
void ReleaseStream(DataStreamState& stream, std::string_view context) {
  const GenTL::DS_HANDLE handle = stream.handle.load();
  if (handle == nullptr || stream.closedWithDevice) return;
  std::vector<void*> buffers;
  std::vector<std::shared_ptr<EventState>> events;
  {
    // Both lists are emptied under the lock and worked through after it, so no producer call runs
    // while registryMutex is held.
    std::lock_guard<std::mutex> lock(stream.registryMutex);
    buffers.swap(stream.announcedBuffers);
    // Events whose objects are already gone are skipped; the strong references keep the others
    // alive until they are unregistered.
    for (const auto& weak : stream.registeredEvents)
      if (auto event = weak.lock()) events.push_back(std::move(event));
    stream.registeredEvents.clear();
  }
  const LibraryShare library = stream.Library();
  RunOperation(context, [&] {
    const auto getInfo = RequireEntryPoint<GenTL::PDSGetInfo>(library, "DSGetInfo");
    // If this query fails, the stop is skipped but the flush still follows.
    if (!QueryInfoValue<InfoValue::kFlag>(getInfo, context, GenTL::STREAM_INFO_IS_GRABBING, handle))
      return;
    const auto stop = RequireEntryPoint<GenTL::PDSStopAcquisition>(library, "DSStopAcquisition");
    stop.Call(context, handle, GenTL::ACQ_STOP_FLAGS_DEFAULT);
  });
  RunOperation(context, [&] {
    const auto flush = RequireEntryPoint<GenTL::PDSFlushQueue>(library, "DSFlushQueue");
    // Comes before the revokes because GenTL refuses to revoke a buffer that is still queued.
    flush.Call(context, handle, GenTL::ACQ_QUEUE_ALL_DISCARD);
  });
  for (void* buffer : buffers) {
    RunOperation(context, [&] {
      const auto revoke = RequireEntryPoint<GenTL::PDSRevokeBuffer>(library, "DSRevokeBuffer");
      revoke.Call(context, handle, buffer, nullptr, nullptr);
    });
  }
  for (const auto& event : events) {
    RunOperation(context, [&] {
      const auto unregister =
          RequireEntryPoint<GenTL::PGCUnregisterEvent>(library, "GCUnregisterEvent");
      unregister.Call(context, event->sourceHandle, event->eventType);
    });
  }
  RunOperation(context, [&] {
    const auto close = RequireEntryPoint<GenTL::PDSClose>(library, "DSClose");
    close.Call(context, handle);
    // Cleared only after DSClose succeeded; after a failure the caller's closedWithDevice mark
    // still rules the stream out.
    stream.handle = nullptr;
    stream.session.End();
  });
}

}  // namespace

void CloseStreamsForDevice(const DataStreamList& streams, std::string_view context) {
  for (const auto& stream : streams) {
    if (!stream) continue;
    // Must precede the mark below, since ReleaseStream returns at once for a marked stream.
    ReleaseStream(*detail::InternalAccess::State(*stream), context);
    // Also a stream that was never opened: its device handle is gone.
    detail::InternalAccess::State(*stream)->closedWithDevice = true;
  }
}

void CloseDevicesForInterface(const DeviceList& devices) {
  for (const auto& device : devices) {
    if (!device) continue;
    detail::DeviceState& state = *detail::InternalAccess::State(*device);
    if (state.handle.load() != nullptr && !state.closedWithInterface) device->Close();
    state.closedWithInterface = true;
  }
}

void CloseInterfacesForSystem(const InterfaceList& interfaces) {
  for (const auto& interface : interfaces) {
    if (!interface) continue;
    detail::InterfaceState& state = *detail::InternalAccess::State(*interface);
    if (state.handle.load() != nullptr && !state.closedWithSystem) interface->Close();
    state.closedWithSystem = true;
  }
}

}  // namespace KdGenericDeviceAccess::detail

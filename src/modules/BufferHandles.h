// Which buffer handles more than one live CBuffer carries. The per-frame lookup may start its
// search anywhere in the host's list only while no handle is shared: then the one match it
// finds is also the first in list order.
#pragma once

namespace KdGenericDeviceAccess::detail {

// Called by each CBuffer's construction and destruction (never per frame); a short internal
// lock, never held across a producer call.
void AddBufferHandle(void* handle);
void RemoveBufferHandle(void* handle) noexcept;

// True while two or more live CBuffer objects carry one handle.
bool AnyBufferHandleShared() noexcept;

}  // namespace KdGenericDeviceAccess::detail

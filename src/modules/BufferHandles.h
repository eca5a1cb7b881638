// Which buffer handles more than one live CBuffer carries. The per-frame lookup may start its
// search anywhere in the host's list only while no handle is shared: then the one match it
// finds is also the first in list order.
#pragma once

#include <atomic>
#include <cstddef>

namespace KdGenericDeviceAccess::detail {

// Called by each CBuffer's construction and destruction (never per frame); a short internal
// lock, never held across a producer call.
void AddBufferHandle(void* handle);
void RemoveBufferHandle(void* handle) noexcept;

// Handles with two or more live CBuffer owners; constant-initialised, so valid during static
// destruction too.
extern std::atomic<std::size_t> sharedBufferHandles;

// True while two or more live CBuffer objects carry one handle (one load, per frame).
inline bool AnyBufferHandleShared() noexcept {
  return sharedBufferHandles.load(std::memory_order_relaxed) != 0;
}

}  // namespace KdGenericDeviceAccess::detail

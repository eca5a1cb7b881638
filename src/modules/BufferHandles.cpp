#include "modules/BufferHandles.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <unordered_map>

namespace KdGenericDeviceAccess::detail {

std::atomic<std::size_t> sharedBufferHandles{0};

namespace {

struct Handles {
  std::mutex mutex;
  std::unordered_map<void*, std::size_t> owners;  // live CBuffer objects per handle
};

// Never destroyed: buffers the host keeps in static storage may outlive this file's statics.
Handles& Registry() {
  static Handles* const handles = new Handles;
  return *handles;
}

}  // namespace

void AddBufferHandle(void* handle) {
  Handles& handles = Registry();
  const std::lock_guard<std::mutex> lock(handles.mutex);
  if (++handles.owners[handle] == 2) sharedBufferHandles.fetch_add(1, std::memory_order_relaxed);
}

void RemoveBufferHandle(void* handle) noexcept {
  Handles& handles = Registry();
  const std::lock_guard<std::mutex> lock(handles.mutex);
  const auto found = handles.owners.find(handle);
  if (found == handles.owners.end()) return;
  if (--found->second == 1) sharedBufferHandles.fetch_sub(1, std::memory_order_relaxed);
  if (found->second == 0) handles.owners.erase(found);
}

}  // namespace KdGenericDeviceAccess::detail

// Chunk data of filled buffers fed to a feature map's chunk ports, and the bookkeeping that
// takes the chunks away again before the producer may reuse the buffer's memory.
#pragma once

#include <GenApi/ChunkAdapter.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {
class CBuffer;
}

namespace KdGenericDeviceAccess::detail {

struct FeatureMapState;

// What one map has attached; guarded by the node map's lock.
struct ChunkBinding {
  std::unique_ptr<GenApi::CChunkAdapter> adapter;
  void* buffer = nullptr;  // the attached buffer's handle, or none
  // The layout the chunk list below was read for; none: read it again at the next attach.
  std::optional<std::uint64_t> layoutId;
  std::vector<GenApi::SingleChunkData> chunks;
};

// Reads the buffer's chunks (the chunk list only when the layout ID changed) and binds them to
// the map's chunk ports. False, with the map detached, when the buffer holds no chunk data;
// a failure is reported and ends the operation, the map detached as well.
bool AttachChunkData(const std::shared_ptr<FeatureMapState>& map, const CBuffer& buffer,
                     std::string_view context);
// The layout is kept for the next attach unless `forgetLayout`. Call with the map's lock held.
void DetachChunkData(FeatureMapState& map, bool forgetLayout = false);

// How many buffers some map holds the chunks of; read without a lock by the per-frame paths.
// Constant-initialised and trivially destroyed: valid during static destruction too.
extern std::atomic<std::size_t> attachedChunkBuffers;

// Before the producer may write or free a buffer's memory: every map that holds its chunks
// lets go of them.
void DetachChunksOfAttachedBuffer(void* bufferHandle) noexcept;
// The same, one load while no map holds any (inlined into the per-frame paths).
inline void DetachChunksOfBuffer(void* bufferHandle) noexcept {
  if (attachedChunkBuffers.load(std::memory_order_acquire) != 0)
    DetachChunksOfAttachedBuffer(bufferHandle);
}
// Closing a module frees the buffers of every stream below it.
void DetachChunksBelow(const DataStreamState& stream) noexcept;
void DetachChunksBelow(const DeviceState& device) noexcept;
void DetachChunksBelow(const InterfaceState& interface) noexcept;
void DetachChunksBelow(const SystemState& system) noexcept;

}  // namespace KdGenericDeviceAccess::detail

#include "ChunkData.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "FeatureState.h"
#include "KdGenericDeviceAccess/Buffer.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess::detail {

std::atomic<std::size_t> attachedChunkBuffers{0};

namespace {

// Which map holds the chunks of which buffer. An entry lives no longer than its CBuffer (whose
// destruction removes it), so the stream it names is alive while it is listed.
struct Attachment {
  void* buffer;
  const DataStreamState* stream;
  std::weak_ptr<FeatureMapState> map;
};

struct Attachments {
  std::mutex mutex;
  std::vector<Attachment> list;
};

// Never destroyed: buffers may go away during static destruction.
Attachments& Registry() {
  static Attachments* const registry = new Attachments;
  return *registry;
}

void Register(void* buffer, const DataStreamState* stream,
              const std::shared_ptr<FeatureMapState>& map) {
  Attachments& registry = Registry();
  const std::lock_guard<std::mutex> lock(registry.mutex);
  auto& list = registry.list;
  const bool known = std::any_of(list.begin(), list.end(), [&](const Attachment& entry) {
    return entry.buffer == buffer && entry.map.lock() == map;
  });
  if (!known) list.push_back({buffer, stream, map});
  attachedChunkBuffers = list.size();
}

// Takes the matching entries out of the list, then detaches each map that still holds that
// buffer (outside the registry's mutex: a map's lock is never taken under it).
template <typename Matches>
void DetachWhere(Matches&& matches) noexcept {
  if (attachedChunkBuffers.load(std::memory_order_acquire) == 0) return;
  Attachments& registry = Registry();
  try {
    std::vector<Attachment> taken;
    {
      const std::lock_guard<std::mutex> lock(registry.mutex);
      auto& list = registry.list;
      const auto end = std::stable_partition(
          list.begin(), list.end(), [&](const Attachment& entry) { return !matches(entry); });
      taken.assign(end, list.end());
      list.erase(end, list.end());
      attachedChunkBuffers = list.size();
    }
    for (const Attachment& entry : taken) {
      const std::shared_ptr<FeatureMapState> map = entry.map.lock();
      if (!map || !map->nodeMap._IsLoaded()) continue;
      const std::lock_guard<GenApi::CLock> lock(map->nodeMap._GetNodeMap()->GetLock());
      if (map->chunks.buffer == entry.buffer) DetachChunkData(*map);
    }
  } catch (...) {
    ReportCaughtFailure("CFeatureMap DetachChunkData");
  }
}

std::vector<GenApi::SingleChunkData> ReadChunkList(const LibraryShare& library, void* stream,
                                                   void* buffer, std::string_view context) {
  const auto getChunks =
      RequireEntryPoint<GenTL::PDSGetBufferChunkData>(library, "DSGetBufferChunkData");
  std::size_t count = 0;
  getChunks.Call(context, stream, buffer, nullptr, &count);
  std::vector<GenTL::SINGLE_CHUNK_DATA> raw(count);
  if (!raw.empty()) getChunks.Call(context, stream, buffer, raw.data(), &count);
  raw.resize(std::min(count, raw.size()));  // never more than the list holds
  std::vector<GenApi::SingleChunkData> chunks;
  chunks.reserve(raw.size());
  for (const GenTL::SINGLE_CHUNK_DATA& chunk : raw)
    chunks.push_back({chunk.ChunkID, chunk.ChunkOffset, chunk.ChunkLength});
  return chunks;
}

}  // namespace

void DetachChunkData(FeatureMapState& map, bool forgetLayout) {
  ChunkBinding& binding = map.chunks;
  if (binding.adapter) binding.adapter->DetachBuffer();
  binding.buffer = nullptr;
  if (forgetLayout) {
    binding.layoutId.reset();
    binding.chunks.clear();
  }
}

bool AttachChunkData(const std::shared_ptr<FeatureMapState>& map, const CBuffer& buffer,
                     std::string_view context) {
  const std::shared_ptr<DataStreamState>& stream = InternalAccess::Parent(buffer);
  void* const handle = InternalAccess::Handle(buffer);
  const LibraryShare library = stream->Library();
  const auto info = RequireEntryPoint<GenTL::PDSGetBufferInfo>(library, "DSGetBufferInfo");

  const std::lock_guard<GenApi::CLock> lock(map->nodeMap._GetNodeMap()->GetLock());
  ChunkBinding& binding = map->chunks;
  if (!binding.adapter)
    binding.adapter = std::make_unique<GenApi::CChunkAdapter>(map->nodeMap._GetNodeMap());
  // Whatever ends this call early leaves no chunks of the previous buffer behind.
  struct DetachUnlessDone {
    FeatureMapState& map;
    bool done = false;
    ~DetachUnlessDone() {
      if (!done) DetachChunkData(map, true);
    }
  } guard{*map};

  void* const ds = stream->handle.load();
  if (!QueryInfoFlag(info, context, GenTL::BUFFER_INFO_CONTAINS_CHUNKDATA, ds, handle))
    return false;
  // A producer that does not know the command has no layout IDs: its chunk list is read at
  // every attach. Any other failure is one.
  std::optional<std::uint64_t> layoutId;
  std::uint64_t id = 0;
  std::size_t idSize = sizeof(id);
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  const GenTL::GC_ERROR result =
      info.function(ds, handle, GenTL::BUFFER_INFO_CHUNKLAYOUTID, &type, &id, &idSize);
  if (result == GenTL::GC_ERR_SUCCESS) {
    layoutId = id;
  } else if (result != GenTL::GC_ERR_NOT_IMPLEMENTED && result != GenTL::GC_ERR_NOT_AVAILABLE &&
             result != GenTL::GC_ERR_INVALID_PARAMETER) {
    FailGenTLError(result, info.name, context);
  }
  const auto* base = static_cast<const std::uint8_t*>(
      QueryInfoValue<InfoValue::kAddress>(info, context, GenTL::BUFFER_INFO_BASE, ds, handle));
  const auto size =
      static_cast<std::size_t>(QueryInfoSize(info, context, GenTL::BUFFER_INFO_SIZE, ds, handle));

  if (!layoutId || layoutId != binding.layoutId) {
    binding.layoutId.reset();
    binding.chunks = ReadChunkList(library, ds, handle, context);
    binding.adapter->AttachBuffer(base, size, binding.chunks.data(), binding.chunks.size());
    binding.layoutId = layoutId;
  } else {
    binding.adapter->UpdateBuffer(base, size);
  }
  binding.buffer = handle;
  Register(handle, stream.get(), map);
  guard.done = true;
  return true;
}

void DetachChunksOfAttachedBuffer(void* bufferHandle) noexcept {
  DetachWhere([&](const Attachment& entry) { return entry.buffer == bufferHandle; });
}

void DetachChunksBelow(const DataStreamState& stream) noexcept {
  DetachWhere([&](const Attachment& entry) { return entry.stream == &stream; });
}

void DetachChunksBelow(const DeviceState& device) noexcept {
  DetachWhere([&](const Attachment& entry) { return entry.stream->device.get() == &device; });
}

void DetachChunksBelow(const InterfaceState& interface) noexcept {
  DetachWhere(
      [&](const Attachment& entry) { return entry.stream->device->interface.get() == &interface; });
}

void DetachChunksBelow(const SystemState& system) noexcept {
  DetachWhere([&](const Attachment& entry) {
    return entry.stream->device->interface->system.get() == &system;
  });
}

}  // namespace KdGenericDeviceAccess::detail

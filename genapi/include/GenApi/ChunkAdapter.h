#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GenApi/INodeMap.h"

namespace GenApi {

namespace impl {
class NodeMap;
class PortNode;
}  // namespace impl

// One chunk of a filled buffer: its ID (a description's ChunkID) and where its data lie,
// relative to the buffer's start.
struct SingleChunkData {
  std::uint64_t ChunkID;
  std::ptrdiff_t ChunkOffset;
  std::size_t ChunkLength;
};

// Feeds a buffer's chunks to the chunk ports (Port nodes with a ChunkID) of one node map. While
// a buffer is attached, the registers on a chunk port read the bytes of the chunk with that ID;
// without one, the port and everything read through it is not available. Each call holds the
// map's lock, so a read on another thread sees the old chunks or the new ones, never a mix,
// and every node read through a chunk port gets its callbacks.
// The adapter must not outlive the map; dropping it leaves the ports as they are.
class CChunkAdapter {
 public:
  // Raises AccessException when pNodeMap is null or not one of this engine's maps.
  explicit CChunkAdapter(INodeMap* pNodeMap);

  bool HasChunkPorts() const noexcept { return !ports_.empty(); }

  // Binds each chunk port to the last listed chunk of its ID. A chunk that does not lie inside
  // [pBuffer, pBuffer + BufferLength) is ignored, so its port is not available.
  void AttachBuffer(const std::uint8_t* pBuffer, std::size_t BufferLength,
                    const SingleChunkData* pChunks, std::size_t NumChunks);
  // The same layout in another (or the same) buffer: the ports keep their chunks' offsets and
  // lengths, and the chunk list is not looked at again.
  void UpdateBuffer(const std::uint8_t* pBuffer, std::size_t BufferLength);
  // The ports let go of the buffer but keep the layout, for UpdateBuffer with the next one.
  void DetachBuffer();

 private:
  struct Binding {
    impl::PortNode* port;
    bool found;
    std::size_t offset;
    std::size_t length;
  };
  void Bind(const std::uint8_t* buffer, std::size_t length);

  impl::NodeMap* map_;
  std::vector<Binding> ports_;
};

}  // namespace GenApi

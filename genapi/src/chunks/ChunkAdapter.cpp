#include "GenApi/ChunkAdapter.h"

#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "nodes/PortNode.h"

namespace GenApi {

CChunkAdapter::CChunkAdapter(INodeMap* pNodeMap) : map_(dynamic_cast<impl::NodeMap*>(pNodeMap)) {
  if (map_ == nullptr) throw GenICam::AccessException("CChunkAdapter: no node map of this engine");
  impl::Scope scope(*map_);
  for (const auto& node : map_->Nodes()) {
    auto* port = dynamic_cast<impl::PortNode*>(node.get());
    if (port != nullptr && port->Chunk() != nullptr) ports_.push_back({port, false, 0, 0});
  }
}

void CChunkAdapter::AttachBuffer(const std::uint8_t* pBuffer, std::size_t BufferLength,
                                 const SingleChunkData* pChunks, std::size_t NumChunks) {
  impl::Scope scope(*map_);
  for (Binding& binding : ports_) {
    binding.found = false;
    const auto& id = binding.port->Chunk()->Id();
    for (std::size_t k = 0; id && pBuffer != nullptr && k < NumChunks; ++k) {
      const SingleChunkData& chunk = pChunks[k];
      const bool inside =
          chunk.ChunkOffset >= 0 && static_cast<std::size_t>(chunk.ChunkOffset) <= BufferLength &&
          chunk.ChunkLength <= BufferLength - static_cast<std::size_t>(chunk.ChunkOffset);
      if (chunk.ChunkID != *id || !inside) continue;
      binding = {binding.port, true, static_cast<std::size_t>(chunk.ChunkOffset),
                 chunk.ChunkLength};
    }
  }
  Bind(pBuffer, BufferLength);
}

void CChunkAdapter::UpdateBuffer(const std::uint8_t* pBuffer, std::size_t BufferLength) {
  impl::Scope scope(*map_);
  Bind(pBuffer, BufferLength);
}

void CChunkAdapter::DetachBuffer() {
  impl::Scope scope(*map_);
  Bind(nullptr, 0);
}

void CChunkAdapter::Bind(const std::uint8_t* buffer, std::size_t length) {
  for (const Binding& binding : ports_) {
    // A new buffer may be shorter than the one the layout was read from.
    const bool usable = buffer != nullptr && binding.found && binding.offset <= length &&
                        binding.length <= length - binding.offset;
    if (usable)
      binding.port->Chunk()->Bind(buffer + binding.offset, binding.length);
    else
      binding.port->Chunk()->Unbind();
    binding.port->ChunkChanged();
  }
}

}  // namespace GenApi

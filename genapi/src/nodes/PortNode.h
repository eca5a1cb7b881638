#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "GenApi/IPort.h"
#include "chunks/ChunkMemory.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

class RegisterAccess;

// <Port>: the node that registers read and write through; the host connects its IPort to it.
class PortNode final : public Node, public IPort {
 public:
  PortNode(NodeMap& map, const NodeDefinition& definition);

  // IPort, for the host; registers use ReadRaw/WriteRaw under the lock they already hold.
  void Read(void* pBuffer, std::int64_t Address, std::int64_t Length) override;
  void Write(const void* pBuffer, std::int64_t Address, std::int64_t Length) override;
  EInterfaceType GetPrincipalInterfaceType() const override { return intfIPort; }

  void ReadRaw(void* buffer, std::int64_t address, std::int64_t length);
  void WriteRaw(const void* buffer, std::int64_t address, std::int64_t length);
  void Connect(IPort* port) noexcept { port_ = port; }
  bool Connected() const noexcept { return port_ != nullptr; }

  // Registers on this port, for keeping overlapping caches consistent.
  void Attach(RegisterAccess& reg);
  void Written(RegisterAccess& writer, std::uint64_t address, const std::uint8_t* data,
               std::uint64_t length);

  // A port with an EventID serves the last delivered event's bytes from address 0, read-only;
  // delivery drops the caches of every register on it and queues their callbacks.
  void DeliverEvent(const std::uint8_t* data, std::size_t length);
  // A port with a ChunkID reads the chunk the host attached instead of its connected port.
  ChunkMemory* Chunk() noexcept { return chunk_.get(); }
  // Its chunk changed: every register on it (and what depends on them) is stale.
  void ChunkChanged();

 protected:
  EAccessMode OwnAccessMode() override;

 private:
  IPort* port_ = nullptr;
  struct Span {
    std::uint64_t address;
    RegisterAccess* reg;
  };
  std::vector<Span> static_;  // sorted by address
  bool sorted_ = true;
  std::uint64_t longest_ = 0;
  std::vector<RegisterAccess*> dynamic_;
  std::vector<std::uint8_t> event_;  // capacity kept: a delivery allocates only when it grows
  bool hasEvent_ = false;
  std::unique_ptr<ChunkMemory> chunk_;
};

}  // namespace impl
}  // namespace GenApi

#include "nodes/PortNode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "nodemap/NodeMap.h"
#include "nodes/RegisterAccess.h"

namespace GenApi {
namespace impl {

PortNode::PortNode(NodeMap& map, const NodeDefinition& definition) : Node(map, definition) {
  if (definition.Has("ChunkID")) chunk_ = std::make_unique<ChunkMemory>(definition.Text("ChunkID"));
}

EAccessMode PortNode::OwnAccessMode() {
  if (hasEvent_) return RO;
  if (chunk_) return chunk_->Access();
  if (!port_) return NA;
  return CombineAccess(RW, port_->GetAccessMode());
}

void PortNode::ReadRaw(void* buffer, std::int64_t address, std::int64_t length) {
  if (hasEvent_) {
    if (address < 0 || length < 0 || static_cast<std::uint64_t>(address) > event_.size() ||
        static_cast<std::uint64_t>(length) > event_.size() - static_cast<std::uint64_t>(address))
      ThrowAccess("the event data holds " + std::to_string(event_.size()) + " bytes");
    if (length > 0) std::memcpy(buffer, event_.data() + address, static_cast<std::size_t>(length));
    return;
  }
  if (chunk_) return chunk_->Read(*this, buffer, address, length);
  if (!port_) ThrowAccess("the port is not connected");
  port_->Read(buffer, address, length);
}

void PortNode::WriteRaw(const void* buffer, std::int64_t address, std::int64_t length) {
  if (hasEvent_) ThrowAccess("event data is read-only");
  if (chunk_) chunk_->Write(*this);
  if (!port_) ThrowAccess("the port is not connected");
  port_->Write(buffer, address, length);
}

void PortNode::Read(void* pBuffer, std::int64_t Address, std::int64_t Length) {
  Scope scope(Map());
  ReadRaw(pBuffer, Address, Length);
}

void PortNode::Write(const void* pBuffer, std::int64_t Address, std::int64_t Length) {
  Scope scope(Map());
  WriteRaw(pBuffer, Address, Length);
  // Whatever the host wrote behind the registers' back makes their caches stale.
  if (Length > 0) {
    std::uint64_t start = static_cast<std::uint64_t>(Address);
    for (const Span& span : static_) {
      std::uint64_t end = start + static_cast<std::uint64_t>(Length);
      std::uint64_t spanEnd = span.address + span.reg->SpanLength();
      if (span.address < end && start < spanEnd) Map().NotifyChanged(span.reg->Owner());
    }
    for (RegisterAccess* reg : dynamic_)
      if (reg->SpanKnown()) Map().NotifyChanged(reg->Owner());
  }
}

void PortNode::ChunkChanged() {
  Map().NotifyChanged(*this);
  for (const Span& span : static_) Map().NotifyChanged(span.reg->Owner());
  for (RegisterAccess* reg : dynamic_) Map().NotifyChanged(reg->Owner());
}

void PortNode::Attach(RegisterAccess& reg) {
  if (reg.StaticSpan()) {
    static_.push_back(Span{reg.SpanAddress(), &reg});
    longest_ = std::max(longest_, reg.SpanLength());
    sorted_ = false;
  } else {
    dynamic_.push_back(&reg);
  }
}

void PortNode::Written(RegisterAccess& writer, std::uint64_t address, const std::uint8_t* data,
                       std::uint64_t length) {
  if (!sorted_) {
    std::sort(static_.begin(), static_.end(),
              [](const Span& a, const Span& b) { return a.address < b.address; });
    sorted_ = true;
  }
  std::uint64_t end = address + length < address ? UINT64_MAX : address + length;
  std::uint64_t from = address > longest_ ? address - longest_ : 0;
  auto it = std::lower_bound(static_.begin(), static_.end(), from,
                             [](const Span& span, std::uint64_t a) { return span.address < a; });
  for (; it != static_.end() && it->address < end; ++it) {
    RegisterAccess* reg = it->reg;
    if (reg == &writer) continue;
    std::uint64_t spanEnd = it->address + reg->SpanLength();
    if (spanEnd > address) reg->Overwritten(address, data, length);
  }
  for (RegisterAccess* reg : dynamic_) {
    if (reg == &writer || !reg->SpanKnown()) continue;
    std::uint64_t spanStart = reg->SpanAddress();
    std::uint64_t spanEnd = spanStart + reg->SpanLength();
    if (spanStart < end && address < spanEnd) reg->Overwritten(address, data, length);
  }
}

void PortNode::DeliverEvent(const std::uint8_t* data, std::size_t length) {
  Scope scope(Map());
  event_.assign(data, data + length);
  hasEvent_ = true;
  Map().NotifyChanged(*this);
  for (const Span& span : static_) Map().NotifyChanged(span.reg->Owner());
  for (RegisterAccess* reg : dynamic_) Map().NotifyChanged(reg->Owner());
}

}  // namespace impl
}  // namespace GenApi

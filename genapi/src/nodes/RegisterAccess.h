#pragma once

#include <cstdint>
#include <vector>

#include "GenApi/Types.h"
#include "description/NodeDefinition.h"
#include "nodes/Node.h"
#include "nodes/ValueSource.h"

namespace GenApi {
namespace impl {

class PortNode;

// The register part shared by every register kind: where the bytes are (the sum of Address,
// pAddress and IntSwissKnife elements, plus pIndex times Offset/pOffset; Length/pLength;
// pPort), the description's AccessMode and Cachable, and the cached bytes.
class RegisterAccess {
 public:
  // Largest register the engine reads in one piece; a description asking for more is refused
  // rather than allocating whatever a corrupt length says.
  static constexpr std::int64_t kMaxLength = 64 * 1024 * 1024;

  void Load(Node& owner, const NodeDefinition& definition, EAccessMode defaultMode,
            std::int64_t defaultLength);
  void VisitRefs(const Node::RefVisitor& visit);
  void Linked();

  std::int64_t Address(bool ignoreCache);
  std::int64_t Length(bool ignoreCache);
  // The register's bytes: from the cache when valid, else read through the port (and cached
  // unless the register is NoCache). A fresh read that differs from what was cached counts as
  // a change of the owner.
  const std::vector<std::uint8_t>& Read(bool ignoreCache);
  // Writes the whole register, then notifies the owner's dependents and every other register
  // the bytes overlap. A failed port write drops the cache and passes the failure on.
  void Write(const std::uint8_t* data, std::int64_t length);
  EAccessMode Access();
  bool CacheValid() const noexcept { return valid_; }
  void Drop() noexcept { valid_ = false; }
  ECachingMode Caching() const noexcept { return caching_; }
  Node& Owner() const noexcept { return *owner_; }

  // Used by the port's overlap index.
  bool StaticSpan() const noexcept { return static_; }
  std::uint64_t SpanAddress() const noexcept { return static_ ? staticAddress_ : cachedAddress_; }
  std::uint64_t SpanLength() const noexcept;
  bool SpanKnown() const noexcept { return static_ || valid_; }
  // Another register wrote [address, address + length) on the same port.
  void Overwritten(std::uint64_t address, const std::uint8_t* data, std::uint64_t length);

 private:
  PortNode& Port();

  Node* owner_ = nullptr;
  std::uint64_t addressSum_ = 0;  // of the Address elements; unsigned, so it wraps
  std::vector<NodeRef> pAddresses_;
  struct Index {
    NodeRef index;
    Operand offset;
  };
  std::vector<Index> indexes_;
  Operand length_;
  NodeRef port_;
  PortNode* portNode_ = nullptr;
  EAccessMode mode_ = RO;
  ECachingMode caching_ = WriteThrough;
  bool static_ = false;
  std::uint64_t staticAddress_ = 0;

  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint8_t> scratch_;
  bool valid_ = false;
  std::uint64_t cachedAddress_ = 0;
};

}  // namespace impl
}  // namespace GenApi

#include "nodes/RegisterAccess.h"

#include <algorithm>
#include <cstring>

#include "nodemap/NodeMap.h"
#include "nodes/PortNode.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

void RegisterAccess::Load(Node& owner, const NodeDefinition& definition, EAccessMode defaultMode,
                          std::int64_t defaultLength) {
  owner_ = &owner;
  mode_ = defaultMode;
  if (defaultLength > 0) {
    length_.hasLiteral = true;
    length_.intLiteral = defaultLength;
  }
  for (const Element& element : definition.elements) {
    std::string_view name = element.name;
    if (name == "Address") {
      auto address = ParseInt(element.text);
      if (!address)
        throw GenICam::RuntimeException(
            owner.Quoted() + " has an Address that is not a number: " + QuoteText(element.text));
      addressSum_ += static_cast<std::uint64_t>(*address);
    } else if (name == "pAddress") {
      pAddresses_.push_back(NodeRef{element.text, nullptr});
    } else if (name == "IntSwissKnife") {
      // A formula written inside the register adds to its address; the loader makes it a
      // node of its own under its name.
      pAddresses_.push_back(
          NodeRef{definition.Keep(Trim(element.xml.attribute("Name").value())), nullptr});
    } else if (name == "pIndex") {
      Index index;
      index.index.name = element.text;
      if (pugi::xml_attribute offset = element.xml.attribute("Offset")) {
        auto value = ParseInt(offset.value());
        if (!value)
          throw GenICam::RuntimeException(owner.Quoted() +
                                          " has a pIndex Offset that is not a number");
        index.offset.hasLiteral = true;
        index.offset.intLiteral = *value;
      } else if (pugi::xml_attribute pOffset = element.xml.attribute("pOffset")) {
        index.offset.ref.name = definition.Keep(Trim(pOffset.value()));
      }
      indexes_.push_back(index);
    } else if (name == "Length") {
      auto length = ParseInt(element.text);
      if (!length)
        throw GenICam::RuntimeException(
            owner.Quoted() + " has a Length that is not a number: " + QuoteText(element.text));
      length_.hasLiteral = true;
      length_.intLiteral = *length;
    } else if (name == "pLength") {
      length_.ref.name = element.text;
    } else if (name == "pPort") {
      port_.name = element.text;
    } else if (name == "AccessMode") {
      // An unknown spelling leaves the register read-only: reading is harmless, a write the
      // description did not clearly allow is not.
      mode_ = ParseAccessMode(element.text, RO);
    } else if (name == "Cachable") {
      caching_ = ParseCachingMode(element.text, caching_);
    }
  }
}

void RegisterAccess::VisitRefs(const Node::RefVisitor& visit) {
  for (NodeRef& ref : pAddresses_) visit(ref, RefRole::Value);
  for (Index& index : indexes_) {
    visit(index.index, RefRole::Value);
    visit(index.offset.ref, RefRole::Value);
  }
  visit(length_.ref, RefRole::Value);
  visit(port_, RefRole::Value);
}

void RegisterAccess::Linked() {
  static_ = pAddresses_.empty() && indexes_.empty() && !length_.ref;
  staticAddress_ = addressSum_;
  portNode_ = port_.node ? dynamic_cast<PortNode*>(port_.node) : nullptr;
  if (portNode_) portNode_->Attach(*this);
}

PortNode& RegisterAccess::Port() {
  if (!port_) owner_->ThrowRuntime("has no pPort");
  Node& node = port_.Get(*owner_);
  if (!portNode_) owner_->ThrowRuntime("its pPort " + QuoteText(node.Name()) + " is not a port");
  return *portNode_;
}

std::int64_t RegisterAccess::Length(bool ignoreCache) {
  if (!length_.Present()) owner_->ThrowRuntime("has no Length");
  return length_.Int(*owner_, ignoreCache);
}

std::uint64_t RegisterAccess::SpanLength() const noexcept {
  if (static_) return length_.intLiteral > 0 ? static_cast<std::uint64_t>(length_.intLiteral) : 0;
  return bytes_.size();
}

std::int64_t RegisterAccess::Address(bool ignoreCache) {
  if (static_) return static_cast<std::int64_t>(staticAddress_);
  // Unsigned sums: descriptions put 64-bit bus addresses here and the sum wraps by design.
  std::uint64_t sum = addressSum_;
  for (const NodeRef& ref : pAddresses_)
    sum += static_cast<std::uint64_t>(ref.Get(*owner_).EvalInt(ignoreCache));
  for (const Index& index : indexes_) {
    std::int64_t i = index.index.Get(*owner_).EvalInt(ignoreCache);
    std::int64_t offset =
        index.offset.Present() ? index.offset.Int(*owner_, ignoreCache) : Length(ignoreCache);
    sum += static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(offset);
  }
  return static_cast<std::int64_t>(sum);
}

const std::vector<std::uint8_t>& RegisterAccess::Read(bool ignoreCache) {
  std::uint64_t address = static_cast<std::uint64_t>(Address(ignoreCache));
  std::int64_t length = Length(ignoreCache);
  if (valid_ && !ignoreCache && cachedAddress_ == address &&
      static_cast<std::int64_t>(bytes_.size()) == length)
    return bytes_;
  if (length < 0 || length > kMaxLength)
    owner_->ThrowRuntime("register length " + std::to_string(length) + " is out of range");
  PortNode& port = Port();
  scratch_.assign(static_cast<std::size_t>(length), 0);
  if (length > 0) {
    try {
      port.ReadRaw(scratch_.data(), static_cast<std::int64_t>(address), length);
    } catch (...) {
      valid_ = false;  // a failed read is no content: the next read asks the port again
      throw;
    }
  }
  bool changed = valid_ && cachedAddress_ == address && bytes_.size() == scratch_.size() &&
                 !owner_->SameRegisterValue(bytes_, scratch_);
  if (changed) owner_->Map().NotifyChanged(*owner_);
  bytes_.swap(scratch_);
  cachedAddress_ = address;
  valid_ = caching_ != NoCache;
  return bytes_;
}

void RegisterAccess::Write(const std::uint8_t* data, std::int64_t length) {
  std::uint64_t address = static_cast<std::uint64_t>(Address(false));
  std::int64_t expected = Length(false);
  if (length != expected)
    owner_->ThrowArgument("the register is " + std::to_string(expected) + " bytes long, not " +
                          std::to_string(length));
  PortNode& port = Port();
  try {
    if (length > 0) port.WriteRaw(data, static_cast<std::int64_t>(address), length);
  } catch (...) {
    valid_ = false;  // the device may hold anything now
    throw;
  }
  owner_->Map().NotifyChanged(*owner_);
  if (caching_ == WriteThrough) {
    bytes_.assign(data, data + length);
    cachedAddress_ = address;
    valid_ = true;
  } else {
    valid_ = false;
  }
  port.Written(*this, address, data, static_cast<std::uint64_t>(length));
}

void RegisterAccess::Overwritten(std::uint64_t address, const std::uint8_t* data,
                                 std::uint64_t length) {
  if (valid_ && cachedAddress_ == address && bytes_.size() == length) {
    // Same register: its new content is known, and only a real change is a change.
    scratch_.assign(data, data + length);
    if (owner_->SameRegisterValue(bytes_, scratch_)) {
      bytes_.swap(scratch_);
      return;
    }
    owner_->Map().NotifyChanged(*owner_);
    bytes_.swap(scratch_);
    valid_ = caching_ != NoCache;
    return;
  }
  owner_->Map().NotifyChanged(*owner_);
}

EAccessMode RegisterAccess::Access() {
  EAccessMode limit = RW;
  auto limitBy = [&limit](const NodeRef& ref) {
    if (ref) limit = std::min(limit, Node::InputLimit(ref));
  };
  for (const NodeRef& ref : pAddresses_) limitBy(ref);
  for (const Index& index : indexes_) {
    limitBy(index.index);
    limitBy(index.offset.ref);
  }
  limitBy(length_.ref);
  if (!port_) return Node::Limited(NA, limit);  // reading it says why
  if (!portNode_) return NI;                    // not defined, or not a port
  return Node::Limited(CombineAccess(mode_, portNode_->Access()), limit);
}

}  // namespace impl
}  // namespace GenApi

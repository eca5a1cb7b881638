#include "nodes/Node.h"

#include <string>

#include "nodemap/NodeMap.h"

namespace GenApi {
namespace impl {

// Access modes: the node's own, limited by pIsImplemented, pIsAvailable, pIsLocked and the
// imposed modes, cached until something it depends on changes.

EAccessMode CombineAccess(EAccessMode a, EAccessMode b) {
  if (a == _UndefinedAccesMode) return b;
  if (b == _UndefinedAccesMode) return a;
  if (a == NI || b == NI) return NI;
  if (a == NA || b == NA) return NA;
  if ((a == RO && b == WO) || (a == WO && b == RO)) return NA;
  if (a == RO || b == RO) return RO;
  if (a == WO || b == WO) return WO;
  return RW;
}

EAccessMode Node::GetAccessMode() const {
  Node& self = const_cast<Node&>(*this);
  Scope scope(map_);
  return self.Access();
}

EAccessMode Node::Access() {
  if (accessValid_) return cachedAccess_;
  EAccessMode mode = ComputeAccess();
  if (!volatile_ && cachesAccess_) {
    cachedAccess_ = mode;
    accessValid_ = true;
  }
  return mode;
}

EAccessMode Node::InputLimit(const NodeRef& ref) {
  if (!ref.node) return NI;
  EAccessMode mode = ref.node->Access();
  if (mode == NI) return NI;
  return IsReadableMode(mode) ? RW : NA;
}

bool Node::Flag(const NodeRef& ref) {
  Node& target = ref.Get(*this);
  if (!target.Readable()) return false;
  if (target.IsFloatValued()) return target.EvalFloat(false) != 0.0;
  return target.EvalInt(false) != 0;
}

EAccessMode Node::ComputeAccess() {
  // Implemented first: the node is NI when anything it stands on says never (its own
  // pIsImplemented, an undefined flag reference, its entries or inputs), whatever its
  // availability. A pIsImplemented that cannot be read now says "not now", not "never".
  bool implementedUnknown = false;
  if (isImplemented_) {
    if (!isImplemented_.node) return NI;
    EAccessMode flag = isImplemented_.node->Access();
    if (flag == NI) return NI;
    if (!IsReadableMode(flag))
      implementedUnknown = true;
    else if (!Flag(isImplemented_))
      return NI;
  }
  if (isLocked_ && !isLocked_.node) return NI;
  if (isAvailable_.node && isAvailable_.node->Access() == NI) return NI;
  EAccessMode mode = OwnAccessMode();
  if (mode == NI) return NI;
  // Then availability.
  if (implementedUnknown) return NA;
  if (isAvailable_ && (!isAvailable_.node || !Flag(isAvailable_))) return NA;
  if (mode == NA) return NA;
  if (isLocked_ && Flag(isLocked_)) {
    if (mode == RW)
      mode = RO;
    else if (mode == WO)
      mode = NA;
  }
  mode = CombineAccess(mode, imposedAccess_);
  return CombineAccess(mode, userAccess_);
}

// A node shut off by a name it stands on that the description never defines says so, naming
// both, rather than only giving its access mode.
void Node::ThrowUndefinedInput() {
  VisitRefs([this](NodeRef& ref, RefRole role) {
    if (role == RefRole::Value && ref && !ref.node) ref.Get(*this);
  });
}

void Node::RequireReadable() {
  EAccessMode mode = Access();
  if (mode == NI || mode == NA) ThrowUndefinedInput();
  if (!IsReadableMode(mode))
    ThrowAccess(std::string("not readable (access mode ") + AccessModeName(mode) + ")");
}

void Node::RequireAvailable() {
  EAccessMode mode = Access();
  if (mode == NI || mode == NA) ThrowUndefinedInput();
  if (mode == NI || mode == NA)
    ThrowAccess(std::string("not available (access mode ") + AccessModeName(mode) + ")");
}

void Node::RequireWritable() {
  EAccessMode mode = Access();
  if (mode == NI || mode == NA) ThrowUndefinedInput();
  if (!IsWritableMode(mode))
    ThrowAccess(std::string("not writable (access mode ") + AccessModeName(mode) + ")");
}

void Node::ImposeAccessMode(EAccessMode ImposedAccessMode) {
  Scope scope(map_);
  userAccess_ = ImposedAccessMode;
  map_.NotifyChanged(*this);
}

}  // namespace impl
}  // namespace GenApi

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
  if (!volatile_) {
    cachedAccess_ = mode;
    accessValid_ = true;
  }
  return mode;
}

bool Node::Flag(const NodeRef& ref) {
  Node& target = ref.Get(*this);
  if (!target.Readable()) return false;
  if (target.IsFloatValued()) return target.EvalFloat(false) != 0.0;
  return target.EvalInt(false) != 0;
}

EAccessMode Node::ComputeAccess() {
  if (isImplemented_ && !Flag(isImplemented_)) return NI;
  if (isAvailable_ && !Flag(isAvailable_)) return NA;
  EAccessMode mode = OwnAccessMode();
  if (mode == NI || mode == NA) return mode;
  if (isLocked_ && Flag(isLocked_)) {
    if (mode == RW)
      mode = RO;
    else if (mode == WO)
      mode = NA;
  }
  mode = CombineAccess(mode, imposedAccess_);
  return CombineAccess(mode, userAccess_);
}

void Node::RequireReadable() {
  EAccessMode mode = Access();
  if (!IsReadableMode(mode))
    ThrowAccess(std::string("not readable (access mode ") + AccessModeName(mode) + ")");
}

void Node::RequireAvailable() {
  EAccessMode mode = Access();
  if (mode == NI || mode == NA)
    ThrowAccess(std::string("not available (access mode ") + AccessModeName(mode) + ")");
}

void Node::RequireWritable() {
  EAccessMode mode = Access();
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

#pragma once

#include "nodes/Node.h"
#include "nodes/RegisterAccess.h"

namespace GenApi {
namespace impl {

// The node hooks every register kind answers the same way from its RegisterAccess: access mode,
// cache state, volatility, references and link-time setup. The kind loads reg_ in its
// constructor and supplies the value's coding.
template <class Base, class... Interfaces>
class RegisterBacked : public Base, public Interfaces... {
 public:
  using Base::Base;

  bool IsValueCacheValid() const override { return reg_.CacheValid(); }
  void VisitRefs(const Node::RefVisitor& visit) override {
    Node::VisitRefs(visit);
    reg_.VisitRefs(visit);
  }
  void Linked() override { reg_.Linked(); }
  bool OwnVolatile() const override { return reg_.Caching() == NoCache; }
  void DropCaches() override {
    Node::DropCaches();
    reg_.Drop();
  }

 protected:
  EAccessMode OwnAccessMode() override { return reg_.Access(); }

  RegisterAccess reg_;
};

}  // namespace impl
}  // namespace GenApi

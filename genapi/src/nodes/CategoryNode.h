#pragma once

#include <vector>

#include "GenApi/ICategory.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

// <Category>: groups features (pFeature) for display; it has no value of its own.
class CategoryNode final : public Node, public ICategory {
 public:
  CategoryNode(NodeMap& map, const NodeDefinition& definition);

  void GetFeatures(FeatureList_t& Features) override;
  INode* GetNode() override { return this; }
  gcstring ToString(bool = false, bool = false) override { return gcstring(); }
  void FromString(const gcstring&, bool = true) override { ThrowAccess("a category has no value"); }
  bool IsValueCacheValid() const override { return true; }
  EInterfaceType GetPrincipalInterfaceType() const override { return intfICategory; }
  void VisitRefs(const RefVisitor& visit) override;

 protected:
  EAccessMode OwnAccessMode() override;

 private:
  std::vector<NodeRef> features_;
};

}  // namespace impl
}  // namespace GenApi

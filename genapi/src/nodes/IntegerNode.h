#pragma once

#include <cstdint>

#include "nodes/IntegerBase.h"
#include "nodes/SourcedNumber.h"

namespace GenApi {
namespace impl {

// <Integer>: a literal, a pValue or a selector-indexed value, with its own or its pValue's
// bounds, and value copies written along.
class IntegerNode final : public SourcedNumber<IntegerBase> {
 public:
  IntegerNode(NodeMap& map, const NodeDefinition& definition);

  std::int64_t EvalInt(bool ignoreCache) override { return value_.Int(*this, ignoreCache); }
  void StoreInt(std::int64_t value) override;
  std::int64_t IntMin() override;
  std::int64_t IntMax() override;
  std::int64_t IntInc() override;
};

}  // namespace impl
}  // namespace GenApi

#pragma once

#include <cstdint>

namespace GenApi {
namespace impl {

class NodeMap;
class SourceText;

// Resolves every reference to its node and builds the graph: children and parents, the
// value edges that evaluation follows, and the dependents that a change reaches. Refuses a
// description whose value references form a cycle or nest deeper than kMaxDepth, since
// evaluating either would exhaust the stack. Marks nodes that cannot be cached.
class Linker {
 public:
  static constexpr std::uint32_t kMaxDepth = 256;
  static void Link(NodeMap& map, const SourceText& source);
};

}  // namespace impl
}  // namespace GenApi

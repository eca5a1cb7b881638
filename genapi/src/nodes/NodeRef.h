#pragma once

#include <cstdint>
#include <string_view>

namespace GenApi {
namespace impl {

class Node;

// A reference from one node to another by name, resolved to a pointer once the whole
// description is read. A name the description does not define stays unresolved; using it
// raises an error naming both nodes.
struct NodeRef {
  std::string_view name;  // empty: no reference
  Node* node = nullptr;

  explicit operator bool() const noexcept { return !name.empty(); }
  // The referenced node; raises when the name was never defined.
  Node& Get(const Node& owner) const;
};

// How a reference is used; decides which edges of the node graph it makes.
enum class RefRole : std::uint8_t {
  Value,        // read (or written) to compute the node's value or access mode
  Invalidator,  // the owner's cache goes stale when the target changes
  Selected,     // the owner selects the target: the target goes stale when the owner changes
  Feature,      // a category member
  Copy,         // written together with the owner
  Alias,        // informative only
};

}  // namespace impl
}  // namespace GenApi

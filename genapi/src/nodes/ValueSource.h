#pragma once

#include <cstdint>
#include <vector>

#include "GenApi/Types.h"
#include "description/NodeDefinition.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

// A number that is either written in the description or read from another node: the
// Min/pMin, Max/pMax, Inc/pInc, CommandValue/pCommandValue pairs.
struct Operand {
  NodeRef ref;
  bool hasLiteral = false;
  std::int64_t intLiteral = 0;
  double floatLiteral = 0.0;

  bool Present() const noexcept { return ref || hasLiteral; }
  std::int64_t Int(const Node& owner, bool ignoreCache) const;
  double Float(const Node& owner, bool ignoreCache) const;

  // Reads <literalElement> / <refElement>; the reference wins when both are given.
  static Operand Read(Node& owner, const NodeDefinition& definition,
                      std::string_view literalElement, std::string_view refElement, bool isFloat);
};

// Where a value node keeps its value: a literal <Value> (state held by the node), a <pValue>
// node, or a table selected by <pIndex> (<ValueIndexed>/<pValueIndexed>, with
// <ValueDefault>/<pValueDefault> for indices not listed). A node that has none of them still
// loads (real descriptions contain such nodes); it is not available and raises when used.
class ValueSource {
 public:
  void Load(Node& owner, const NodeDefinition& definition, bool isFloat);
  bool Present() const noexcept { return present_; }
  void VisitRefs(const Node::RefVisitor& visit);

  // The node that provides the value now, or nullptr when it is a literal.
  Node* Target(Node& owner, bool ignoreCache);
  // The node that provides the value now, for its bounds, unit and representation; nullptr
  // when the value is a literal, the index selects nothing or the name is not defined.
  Node* Current(Node& owner, bool ignoreCache);
  bool IsIndexed() const noexcept { return index_.name.size() != 0; }

  std::int64_t Int(Node& owner, bool ignoreCache);
  double Float(Node& owner, bool ignoreCache);
  // Writes the value; a literal change notifies the owner's dependents.
  void StoreInt(Node& owner, std::int64_t value);
  void StoreFloat(Node& owner, double value);
  EAccessMode Access(Node& owner);

 private:
  struct Slot {
    std::int64_t index = 0;
    NodeRef ref;
    std::int64_t intValue = 0;
    double floatValue = 0.0;
  };
  Slot* Select(Node& owner, bool ignoreCache);
  [[noreturn]] void Missing(const Node& owner) const;
  Slot& Literal(Node& owner, bool ignoreCache);

  bool present_ = false;
  bool isFloat_ = false;
  NodeRef direct_;
  Slot value_;  // the literal <Value>
  NodeRef index_;
  std::vector<Slot> indexed_;
  Slot default_;
  bool hasDefault_ = false;
};

}  // namespace impl
}  // namespace GenApi

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formula/Formula.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

// The named inputs of a formula node: <pVariable> nodes, <Constant> literals and
// <Expression> sub-formulas, plus names the kind adds (a converter's TO and FROM). Each
// formula is compiled against that list of names when it is first evaluated, not at load, so
// a formula never read costs nothing. One that does not compile makes its node fail when it
// is used, so the rest of a description still loads. Evaluation fills an array of values in
// the order of the names.
class FormulaSet {
 public:
  struct Compiled {
    formula::Formula formula;
    std::string error;  // why it did not compile; empty when it did
    bool present = false;
  };
  // A formula's text, compiled on its first evaluation. Every evaluation runs inside an
  // operation of the node map, whose lock makes the first one compile it once.
  class Entry {
   public:
    Entry() = default;

   private:
    friend class FormulaSet;
    std::string_view text_;     // points into the map's document
    std::string_view element_;  // a node element, as <Formula>; empty for an <Expression>
    std::size_t expression_ = 0;
    bool defined_ = false;
    mutable bool compiled_ = false;
    mutable Compiled result_;
  };

  void Load(Node& owner, const NodeDefinition& definition, bool integerArithmetic,
            const std::vector<std::string>& extraNames);
  // element names a literal (its view is kept).
  Entry Declare(const NodeDefinition& definition, std::string_view element) const;
  void VisitRefs(const Node::RefVisitor& visit);

  std::size_t Count() const noexcept { return names_.size(); }
  std::size_t ExtraIndex(std::size_t k) const noexcept { return firstExtra_ + k; }
  // RW when every variable node can be read now; NI when one is not implemented or not
  // defined, else NA.
  EAccessMode VariablesAccess() const;

  // Evaluates with extras already stored in values[ExtraIndex(k)].
  std::int64_t EvaluateInteger(Node& owner, const Entry& entry, formula::Value* values,
                               bool ignoreCache) const;
  double EvaluateFloat(Node& owner, const Entry& entry, formula::Value* values,
                       bool ignoreCache) const;

 private:
  const Compiled& Compile(Node& owner, const Entry& entry) const;
  void Fill(Node& owner, formula::Value* values, bool ignoreCache) const;
  [[noreturn]] void Fail(Node& owner, const Compiled& compiled, const std::string& what) const;

  bool integer_ = false;
  std::vector<std::string> names_;
  std::vector<NodeRef> variables_;
  std::vector<formula::Value> constants_;
  std::vector<Entry> expressions_;
  std::size_t firstConstant_ = 0, firstExpression_ = 0, firstExtra_ = 0;
};

// Compiled formulas of one node map, by text and names: descriptions repeat the same formula
// over the same variable names many times, and each is compiled once. Used under the map's
// lock. The texts and name lists it is given belong to the map's nodes and outlive it, so it
// keeps views of them rather than a key of its own.
class FormulaCache {
 public:
  // element is the formula's element (as "Formula"), or empty for the expression named
  // *expression; either only goes into the error of a formula that does not compile. The
  // answer stays valid until the next Get.
  const FormulaSet::Compiled& Get(std::string_view text, const std::vector<std::string>& names,
                                  bool integerArithmetic, std::string_view element,
                                  const std::string* expression);

 private:
  struct Item {
    std::size_t hash = 0;
    std::string_view text;
    const std::vector<std::string>* names = nullptr;  // null: the slot is free
    bool integer = false;
    FormulaSet::Compiled compiled;
  };
  static std::size_t Hash(std::string_view text, const std::vector<std::string>& names,
                          bool integerArithmetic);
  void Grow();

  // Open addressing, a power of two in size and at most half full.
  std::vector<Item> items_;
  std::size_t used_ = 0;
};

// Values for one evaluation, on the stack for the usual handful of names.
class FormulaValues {
 public:
  explicit FormulaValues(std::size_t count) {
    if (count > kInline) heap_.resize(count);
  }
  formula::Value* Data() noexcept { return heap_.empty() ? inline_ : heap_.data(); }

 private:
  static constexpr std::size_t kInline = 16;
  formula::Value inline_[kInline];
  std::vector<formula::Value> heap_;
};

}  // namespace impl
}  // namespace GenApi

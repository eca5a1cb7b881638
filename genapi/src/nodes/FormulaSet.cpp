#include "nodes/FormulaSet.h"

#include <algorithm>
#include <cstring>

#include "GenICam/Exceptions.h"
#include "nodemap/NodeMap.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

void FormulaSet::Load(Node& owner, const NodeDefinition& definition, bool integerArithmetic,
                      const std::vector<std::string>& extraNames) {
  integer_ = integerArithmetic;
  // Kept for the map's lifetime: sized once, with no spare room.
  std::size_t variables = definition.Count("pVariable");
  std::size_t constants = definition.Count("Constant");
  std::size_t expressions = definition.Count("Expression");
  names_.reserve(variables + constants + expressions + extraNames.size());
  variables_.reserve(variables);
  constants_.reserve(constants);
  expressions_.reserve(expressions);
  definition.ForEach("pVariable", [&](const Element& element) {
    names_.emplace_back(Trim(element.xml.attribute("Name").value()));
    variables_.push_back(NodeRef{element.text, nullptr});
  });
  firstConstant_ = names_.size();
  definition.ForEach("Constant", [&](const Element& element) {
    names_.emplace_back(Trim(element.xml.attribute("Name").value()));
    if (auto i = ParseInt(element.text)) {
      constants_.push_back(formula::Value::Int(*i));
    } else if (auto f = ParseFloat(element.text)) {
      constants_.push_back(formula::Value::Float(*f));
    } else {
      throw GenICam::RuntimeException(owner.Quoted() + " has a Constant " +
                                      QuoteText(names_.back()) +
                                      " that is not a number: " + QuoteText(element.text));
    }
  });
  firstExpression_ = names_.size();
  definition.ForEach("Expression", [&](const Element& element) {
    names_.emplace_back(Trim(element.xml.attribute("Name").value()));
    Entry entry;
    entry.text_ = element.text;
    entry.expression_ = names_.size() - 1;
    entry.defined_ = true;
    expressions_.push_back(entry);
  });
  firstExtra_ = names_.size();
  names_.insert(names_.end(), extraNames.begin(), extraNames.end());
}

FormulaSet::Entry FormulaSet::Declare(const NodeDefinition& definition,
                                      std::string_view element) const {
  Entry entry;
  entry.element_ = element;
  entry.defined_ = definition.Has(element);
  if (entry.defined_) entry.text_ = definition.Text(element);
  return entry;
}

const FormulaSet::Compiled& FormulaSet::Compile(Node& owner, const Entry& entry) const {
  if (entry.compiled_) return entry.result_;
  Compiled& compiled = entry.result_;
  if (!entry.defined_) {
    compiled.error = "has no " + std::string(entry.element_);
  } else if (!entry.element_.empty()) {
    compiled = owner.Map().Formulas().Get(entry.text_, names_, integer_, entry.element_, nullptr);
  } else {
    const std::string& name = names_[entry.expression_];
    compiled = owner.Map().Formulas().Get(entry.text_, names_, integer_, {}, &name);
    // Expressions are evaluated in order; one may use only those before it.
    if (compiled.error.empty())
      for (std::uint32_t used : compiled.formula.ReferencedVariables())
        if (used >= entry.expression_ && used < firstExtra_)
          compiled.error = "expression " + QuoteText(name) + " uses expression " +
                           QuoteText(names_[used]) + ", which is not defined before it";
  }
  entry.compiled_ = true;
  return compiled;
}

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  h ^= word;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

// Eight bytes at a time: the formulas of a description are short, and most of them differ
// within their first words.
std::uint64_t HashBytes(std::uint64_t h, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = Mix(h, word);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, p, n);
  return Mix(h, tail ^ (static_cast<std::uint64_t>(bytes.size()) << 56));
}

}  // namespace

std::size_t FormulaCache::Hash(std::string_view text, const std::vector<std::string>& names,
                               bool integerArithmetic) {
  std::uint64_t h = integerArithmetic ? 0x5851F42D4C957F2Dull : 0x14057B7EF767814Full;
  for (const std::string& name : names) h = HashBytes(h, name);
  return static_cast<std::size_t>(HashBytes(h, text));
}

void FormulaCache::Grow() {
  std::vector<Item> items(items_.empty() ? 8 : items_.size() * 2);
  const std::size_t mask = items.size() - 1;
  for (Item& item : items_) {
    if (item.names == nullptr) continue;
    std::size_t at = item.hash & mask;
    while (items[at].names != nullptr) at = (at + 1) & mask;
    items[at] = std::move(item);
  }
  items_.swap(items);
}

const FormulaSet::Compiled& FormulaCache::Get(std::string_view text,
                                              const std::vector<std::string>& names,
                                              bool integerArithmetic, std::string_view element,
                                              const std::string* expression) {
  const std::size_t hash = Hash(text, names, integerArithmetic);
  if (2 * (used_ + 1) > items_.size()) Grow();
  const std::size_t mask = items_.size() - 1;
  std::size_t at = hash & mask;
  for (; items_[at].names != nullptr; at = (at + 1) & mask) {
    const Item& item = items_[at];
    if (item.hash == hash && item.integer == integerArithmetic && item.text == text &&
        (item.names == &names || *item.names == names))
      return item.compiled;
  }
  Item& item = items_[at];
  item.hash = hash;
  item.text = text;
  item.names = &names;
  item.integer = integerArithmetic;
  ++used_;
  FormulaSet::Compiled& compiled = item.compiled;
  compiled.present = true;
  try {
    compiled.formula = formula::Formula::Compile(text, names, integerArithmetic);
  } catch (const formula::FormulaError& error) {
    const std::string what =
        expression != nullptr ? "expression " + QuoteText(*expression) : std::string(element);
    compiled.error = what + " " + QuoteText(text) + " does not compile: " + error.what();
  }
  return compiled;
}

void FormulaSet::VisitRefs(const Node::RefVisitor& visit) {
  for (NodeRef& ref : variables_) visit(ref, RefRole::Value);
}

EAccessMode FormulaSet::VariablesAccess() const {
  EAccessMode mode = RW;
  for (const NodeRef& ref : variables_) mode = std::min(mode, Node::InputLimit(ref));
  return mode;
}

void FormulaSet::Fail(Node& owner, const Compiled& compiled, const std::string& what) const {
  owner.ThrowRuntime("formula " + QuoteText(compiled.formula.Text()) + " failed: " + what);
}

void FormulaSet::Fill(Node& owner, formula::Value* values, bool ignoreCache) const {
  for (std::size_t k = 0; k < variables_.size(); ++k) {
    Node& node = variables_[k].Get(owner);
    values[k] = node.IsFloatValued() ? formula::Value::Float(node.EvalFloat(ignoreCache))
                                     : formula::Value::Int(node.EvalInt(ignoreCache));
  }
  for (std::size_t k = 0; k < constants_.size(); ++k) values[firstConstant_ + k] = constants_[k];
  for (std::size_t k = 0; k < expressions_.size(); ++k) {
    const Compiled& expression = Compile(owner, expressions_[k]);
    if (!expression.error.empty()) owner.ThrowRuntime(expression.error);
    try {
      if (integer_)
        values[firstExpression_ + k] =
            formula::Value::Int(expression.formula.EvaluateInteger(values));
      else
        values[firstExpression_ + k] =
            formula::Value::Float(expression.formula.EvaluateFloat(values));
    } catch (const formula::FormulaError& error) {
      Fail(owner, expression, error.what());
    }
  }
}

std::int64_t FormulaSet::EvaluateInteger(Node& owner, const Entry& entry, formula::Value* values,
                                         bool ignoreCache) const {
  const Compiled& compiled = Compile(owner, entry);
  if (!compiled.error.empty()) owner.ThrowRuntime(compiled.error);
  Fill(owner, values, ignoreCache);
  try {
    return compiled.formula.EvaluateInteger(values);
  } catch (const formula::FormulaError& error) {
    Fail(owner, compiled, error.what());
  }
}

double FormulaSet::EvaluateFloat(Node& owner, const Entry& entry, formula::Value* values,
                                 bool ignoreCache) const {
  const Compiled& compiled = Compile(owner, entry);
  if (!compiled.error.empty()) owner.ThrowRuntime(compiled.error);
  Fill(owner, values, ignoreCache);
  try {
    return compiled.formula.EvaluateFloat(values);
  } catch (const formula::FormulaError& error) {
    Fail(owner, compiled, error.what());
  }
}

}  // namespace impl
}  // namespace GenApi

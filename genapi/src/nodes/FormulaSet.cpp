#include "nodes/FormulaSet.h"

#include <algorithm>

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
    compiled =
        owner.Map().Formulas().Get(entry.text_, names_, integer_, std::string(entry.element_));
  } else {
    const std::string& name = names_[entry.expression_];
    compiled =
        owner.Map().Formulas().Get(entry.text_, names_, integer_, "expression " + QuoteText(name));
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

const FormulaSet::Compiled& FormulaCache::Get(std::string_view text,
                                              const std::vector<std::string>& names,
                                              bool integerArithmetic, const std::string& what) {
  key_.assign(integerArithmetic ? "i" : "f");
  for (const std::string& name : names) {
    key_ += name;
    key_ += '\x1f';
  }
  key_ += '\x1e';
  key_ += text;
  auto it = compiled_.find(key_);
  if (it != compiled_.end()) return it->second;
  FormulaSet::Compiled compiled;
  compiled.present = true;
  try {
    compiled.formula = formula::Formula::Compile(text, names, integerArithmetic);
  } catch (const formula::FormulaError& error) {
    compiled.error = what + " " + QuoteText(text) + " does not compile: " + error.what();
  }
  return compiled_.emplace(key_, std::move(compiled)).first->second;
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

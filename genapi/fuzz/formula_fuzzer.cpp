// Feeds arbitrary text to the formula compiler and evaluates whatever compiles.
// Input: one control byte, then the expression. The control byte picks the arithmetic
// (bit 0 set: integer), whether the last name of the text is left undeclared (bit 1), and
// the variable values (bits 2..4). Every name in the text is declared as a variable, so
// real formulas (the seed corpus) compile and their evaluation gets explored.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

using GenApi::formula::Formula;
using GenApi::formula::FormulaError;
using GenApi::formula::Value;

constexpr std::size_t kMaxNames = 64;

bool NameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool NameChar(char c) {
  return NameStart(c) || (c >= '0' && c <= '9') || c == '.';
}

std::vector<std::string> NamesIn(const std::string& text) {
  std::vector<std::string> names;
  for (std::size_t p = 0; p < text.size() && names.size() < kMaxNames;) {
    if (!NameStart(text[p]) || (p > 0 && NameChar(text[p - 1]))) {
      ++p;
      continue;
    }
    std::size_t end = p;
    while (end < text.size() && NameChar(text[end])) ++end;
    std::string name = text.substr(p, end - p);
    bool known = false;
    for (const std::string& n : names) known = known || n == name;
    if (!known) names.push_back(std::move(name));
    p = end;
  }
  return names;
}

Value Pick(unsigned selector, std::size_t k) {
  static const Value kChoices[] = {
      Value::Int(0),
      Value::Int(1),
      Value::Int(-1),
      Value::Int(7),
      Value::Int(0x80000000LL),
      Value::Int(std::numeric_limits<std::int64_t>::min()),
      Value::Int(std::numeric_limits<std::int64_t>::max()),
      Value::Int(64),
      Value::Float(0.5),
      Value::Float(-2.75),
      Value::Float(1e300),
      Value::Float(std::nan("")),
      Value::Float(std::numeric_limits<double>::infinity()),
  };
  constexpr std::size_t kCount = sizeof kChoices / sizeof kChoices[0];
  return kChoices[(selector * 5 + k * 3) % kCount];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned control = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> names = NamesIn(text);
  if ((control & 2) != 0 && !names.empty()) names.pop_back();

  Formula formula;
  try {
    formula = Formula::Compile(text, names, (control & 1) != 0);
  } catch (const FormulaError& e) {
    if (e.Position() > text.size()) std::abort();  // an error must point into the text
    return 0;
  }

  const auto referenced = formula.ReferencedVariables();
  for (std::size_t k = 0; k < referenced.size(); ++k)
    if (referenced[k] >= names.size() || (k > 0 && referenced[k - 1] >= referenced[k]))
      std::abort();
  if (formula.Text() != text) std::abort();

  std::vector<Value> values(names.size());
  for (std::size_t k = 0; k < values.size(); ++k) values[k] = Pick((control >> 2) & 7, k);
  try {
    formula.EvaluateInteger(values.data());
    formula.EvaluateFloat(values.data());
  } catch (const FormulaError& e) {
    if (e.Position() > text.size()) std::abort();
  }
  return 0;
}

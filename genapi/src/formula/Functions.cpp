#include "formula/Functions.h"

namespace GenApi {
namespace formula {
namespace detail {
namespace {

constexpr Function kFunctions[] = {
    {"SGN", FunctionKind::SignLike, 1, 1, Op::SgnFloat, Op::SgnInt},
    {"NEG", FunctionKind::SignLike, 1, 1, Op::NegFloat, Op::NegInt},
    {"ABS", FunctionKind::SignLike, 1, 1, Op::AbsFloat, Op::AbsInt},
    {"ATAN", FunctionKind::Transcendental, 1, 1, Op::Atan, Op::Nop},
    {"COS", FunctionKind::Transcendental, 1, 1, Op::Cos, Op::Nop},
    {"SIN", FunctionKind::Transcendental, 1, 1, Op::Sin, Op::Nop},
    {"TAN", FunctionKind::Transcendental, 1, 1, Op::Tan, Op::Nop},
    {"ASIN", FunctionKind::Transcendental, 1, 1, Op::Asin, Op::Nop},
    {"ACOS", FunctionKind::Transcendental, 1, 1, Op::Acos, Op::Nop},
    {"EXP", FunctionKind::Transcendental, 1, 1, Op::Exp, Op::Nop},
    {"LN", FunctionKind::Transcendental, 1, 1, Op::Ln, Op::Nop},
    {"LG", FunctionKind::Transcendental, 1, 1, Op::Lg, Op::Nop},
    {"SQRT", FunctionKind::Transcendental, 1, 1, Op::Sqrt, Op::Nop},
    {"TRUNC", FunctionKind::Rounding, 1, 1, Op::Trunc, Op::Nop},
    {"FLOOR", FunctionKind::Rounding, 1, 1, Op::Floor, Op::Nop},
    {"CEIL", FunctionKind::Rounding, 1, 1, Op::Ceil, Op::Nop},
    {"ROUND", FunctionKind::Rounding, 1, 2, Op::Round, Op::Nop},
};

constexpr Constant kConstants[] = {
    {"PI", 3.14159265358979323846},
    {"E", 2.71828182845904523536},
};

// Every built-in name is in capitals and short: most variable names are rejected by the
// first test, without a comparison.
constexpr std::size_t kLongestName = 5;

bool MayBeBuiltIn(std::string_view name) {
  return !name.empty() && name.size() <= kLongestName && name[0] >= 'A' && name[0] <= 'Z';
}

}  // namespace

const Function* FindFunction(std::string_view name) {
  if (!MayBeBuiltIn(name)) return nullptr;
  for (const Function& f : kFunctions)
    if (name == f.name) return &f;
  return nullptr;
}

const Constant* FindConstant(std::string_view name) {
  if (!MayBeBuiltIn(name)) return nullptr;
  for (const Constant& c : kConstants)
    if (name == c.name) return &c;
  return nullptr;
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

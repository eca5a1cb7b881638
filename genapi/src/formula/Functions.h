// The built-in functions and constants a formula may name.
#pragma once

#include <string_view>

#include "formula/Program.h"

namespace GenApi {
namespace formula {
namespace detail {

enum class FunctionKind {
  Transcendental,  // always computed in double
  Rounding,        // identity on an int64 argument
  SignLike,        // exact on an int64 argument in integer formulas
};

struct Function {
  std::string_view name;
  FunctionKind kind;
  int minArguments;
  int maxArguments;
  Op floatOp;
  Op intOp;  // SignLike only; ROUND's second argument gives the decimal digits
};

// Names are matched exactly: the standard spells them in capitals.
const Function* FindFunction(std::string_view name);

struct Constant {
  std::string_view name;
  double value;
};
const Constant* FindConstant(std::string_view name);

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

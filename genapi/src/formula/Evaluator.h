// Runs a compiled formula program.
#pragma once

#include <cstdint>

#include "formula/Formula.h"
#include "formula/Program.h"

namespace GenApi {
namespace formula {
namespace detail {

union Slot {
  std::int64_t i;
  double f;
};

// values points at one Value per variable name the program was compiled with.
// Throws FormulaError on an integer division or modulo by zero.
Slot Execute(const Program& program, const Value* values);

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

// Parses a formula and emits its stack program in one pass (recursive descent; left-
// associative chains are loops, so only real nesting deepens the recursion).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formula/Program.h"

namespace GenApi {
namespace formula {
namespace detail {

// Deeper nesting (brackets, function arguments, prefix operators, exponents, conditional
// branches) is rejected so that neither compiling nor evaluating can exhaust the stack.
constexpr int kMaxNesting = 256;

// Throws FormulaError; program receives the code.
void CompileProgram(std::string_view text, const std::vector<std::string>& variableNames,
                    bool integerArithmetic, ProgramParts& program);

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

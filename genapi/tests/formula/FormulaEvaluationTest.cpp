// Exact results of expressions in both arithmetic modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

using GenApi::formula::Formula;
using GenApi::formula::Value;

const std::vector<std::string> kNames = {"A", "B", "NEG1", "F", "X.Y", "E", "ZERO"};
const Value kValues[] = {Value::Int(6), Value::Int(4),   Value::Int(-1), Value::Float(2.75),
                         Value::Int(7), Value::Int(100), Value::Int(0)};

struct Case {
  const char* expression;
  std::int64_t integerResult;  // integer arithmetic
  double floatResult;          // double arithmetic
};

// Shows the expression, not the bytes, in test output.
void PrintTo(const Case& c, std::ostream* os) {
  *os << '"' << c.expression << '"';
}

const double kPi = 3.14159265358979323846;

const Case kCases[] = {
    // precedence and associativity
    {"1 + 2 * 3", 7, 7},
    {"(1 + 2) * 3", 9, 9},
    {"10 - 4 - 3", 3, 3},
    {"100 / 10 / 5", 2, 2},
    {"7 / 2", 3, 3.5},
    {"-7 / 2", -3, -3.5},
    {"7 % 3", 1, 1},
    {"-7 % 3", -1, -1},
    {"2 * 3 % 4", 2, 2},
    {"2 ** 10", 1024, 1024},
    {"2 ** 3 ** 2", 512, 512},
    {"-2 ** 2", -4, -4},
    {"(-2) ** 2", 4, 4},
    {"2 ** -1", 0, 0.5},
    {"2 * 3 ** 2", 18, 18},
    {"- -3", 3, 3},
    {"+5", 5, 5},
    {"-A + 1", -5, -5},
    {"1 + 2 << 1", 6, 6},
    {"1 << 2 + 1", 8, 8},
    {"1 < 2 = 1", 1, 1},
    {"2 = 2 < 1", 0, 0},
    {"3 & 5 | 2", 3, 3},
    {"6 ^ 3 & 1", 7, 7},
    {"1 | 2 ^ 3", 1, 1},
    {"1 || 0 && 0", 1, 1},
    {"0 && 1 || 1", 1, 1},
    {"A = 6 && B = 4", 1, 1},
    {"A + B * 2 - 1", 13, 13},
    {"4 & 6 = 4", 0, 0},  // = binds tighter than &, as in C
    // whitespace anywhere
    {" \t\n 1 +\r\n2 ", 3, 3},
    {"(A>B)?A:B", 6, 6},
    // hexadecimal literals
    {"0x10", 16, 16},
    {"0xff + 0XFF", 510, 510},
    {"0xFFFFFFFFFFFFFFFF", -1, -1},
    {"0x80000000 >> 31", 1, 1},
    {"(0xFFFFFFFF & 0x0F0F) | 0x10", 0xF1F, 0xF1F},
    // floating literals
    {"1.5 * 2", 3, 3},
    {"1e3", 1000, 1000},
    {"1E+2 + 2.5e-1 * 8", 102, 102},
    {".5 * 4", 2, 2},
    {"4.0 / 3", 1, 4.0 / 3},
    {"0.5 * A", 3, 3},
    {"0.1 * 25", 2, 2.5},
    {"A / 4.0", 1, 1.5},
    {"7.5 % 2", 1, 1.5},
    // bitwise operators and shifts
    {"~0", -1, -1},
    {"~A", -7, -7},
    {"A & 3", 2, 2},
    {"A | 1", 7, 7},
    {"A ^ 2", 4, 4},
    {"1 << 4", 16, 16},
    {"-8 >> 1", -4, -4},
    {"F & 3", 2, 2},
    {"F << 1", 4, 4},
    // comparisons give 1 or 0
    {"A = 6", 1, 1},
    {"A <> 6", 0, 0},
    {"A < B", 0, 0},
    {"A > B", 1, 1},
    {"A <= 6", 1, 1},
    {"A >= 7", 0, 0},
    {"F = 2.75", 0, 1},  // the integer formula reads F as 2
    {"F > 2", 0, 1},
    // logical operators give 1 or 0 and short-circuit
    {"5 && 7", 1, 1},
    {"A && ZERO", 0, 0},
    {"ZERO || B", 1, 1},
    {"ZERO || ZERO", 0, 0},
    {"F && 1", 1, 1},
    {"ZERO && (1 / ZERO)", 0, 0},
    {"A || (1 % ZERO)", 1, 1},
    // conditional, right-associative and lazy
    {"A > B ? 10 : 20", 10, 10},
    {"A < B ? 10 : 20", 20, 20},
    {"ZERO ? 1 : B ? 2 : 3", 2, 2},
    {"A ? B ? 1 : 2 : 3", 1, 1},
    {"ZERO ? 1 / ZERO : 5", 5, 5},
    {"A > B ? 0.5 : 1", 0, 0.5},
    {"A < B ? 0.5 : 1", 1, 1},
    {"1 ? 2 : 3 + 10", 2, 2},
    {"0 ? 2 : 3 + 10", 13, 13},
    {"(A = 6) ? (B = 4 ? 1 : 2) : 3", 1, 1},
    // an integer branch beside a float one is converted at its end, where its own jumps land
    {"A && B ? (ZERO || B) : 0.5", 1, 1},
    {"A > B ? (ZERO ? 1 : 2) : 2.5", 2, 2},
    {"ZERO ? (A ? 1 : 2) : 2.5", 2, 2.5},
    {"A < B ? 1 : (ZERO || 1) ? 3 : 4.5", 3, 3},
    {"A > B ? 7 : (ZERO && 1) ? 1.5 : 2.5", 7, 7},
    {"A < B ? 7 : (B && ZERO) ? 1.5 : 2.5", 2, 2.5},
    {"A > B ? (A < B ? 1 : ZERO || A) : 0.5 + (B ? 1 : 0.25)", 1, 1},
    // variables
    {"X.Y * 2", 14, 14},
    {"E", 100, 100},  // a variable named E hides the constant
    {"F", 2, 2.75},
    {"F * 2", 4, 5.5},
    {"NEG1 * A", -6, -6},
    // functions and constants
    {"SGN(-5) + 10 * SGN(0) + 100 * SGN(A)", 99, 99},
    {"SGN(-2.5)", -1, -1},
    {"NEG(A)", -6, -6},
    {"NEG(-2.5)", 2, 2.5},
    {"ABS(-7)", 7, 7},
    {"ABS(NEG1)", 1, 1},
    {"ABS(-2.5)", 2, 2.5},
    {"SQRT(16)", 4, 4},
    {"SQRT(2)", 1, 1.4142135623730951},
    {"EXP(0)", 1, 1},
    {"LN(100)", 4, 4.605170185988092},
    {"LG(100)", 2, 2},
    {"SIN(0) + COS(0) + TAN(0)", 1, 1},
    {"ATAN(1) * 4", 0, kPi},  // the integer formula truncates ATAN's result
    {"ASIN(1)", 1, kPi / 2},
    {"ACOS(1)", 0, 0},
    {"TRUNC(2.7) + 10 * TRUNC(-2.7)", -18, -18},
    {"FLOOR(-2.5)", -3, -3},
    {"CEIL(2.1)", 3, 3},
    {"ROUND(2.5)", 3, 3},
    {"ROUND(-2.5)", -3, -3},
    {"ROUND(2.4)", 2, 2},
    {"ROUND(1.2345, 2)", 1, 1.23},
    {"ROUND(1250, -2)", 1300, 1300},
    {"ROUND(-1250, -2)", -1300, -1300},
    {"ROUND(1249, -2)", 1200, 1200},
    {"ROUND(A)", 6, 6},
    {"FLOOR(A / 4)", 1, 1},
    {"PI", 3, kPi},
    {"2 * PI", 6, 2 * kPi},
    {"ABS(SGN(-3) * 5)", 5, 5},
    {"ROUND(((A > 32767 ? -(5000 + (60536 - A)) : A) / 100),0) + 273", 273, 273},
};

class FormulaEvaluation : public ::testing::TestWithParam<Case> {};

TEST_P(FormulaEvaluation, IntegerArithmetic) {
  const Case& c = GetParam();
  const Formula f = Formula::Compile(c.expression, kNames, true);
  EXPECT_EQ(f.EvaluateInteger(kValues), c.integerResult);
  EXPECT_EQ(f.EvaluateFloat(kValues), static_cast<double>(c.integerResult));
}

TEST_P(FormulaEvaluation, FloatArithmetic) {
  const Case& c = GetParam();
  const Formula f = Formula::Compile(c.expression, kNames, false);
  EXPECT_DOUBLE_EQ(f.EvaluateFloat(kValues), c.floatResult);
  EXPECT_EQ(f.EvaluateInteger(kValues), static_cast<std::int64_t>(std::trunc(c.floatResult)));
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaEvaluation, ::testing::ValuesIn(kCases));

}  // namespace

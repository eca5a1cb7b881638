// Results at the limits of int64 and double: every one is defined, none is undefined
// behaviour (the sanitizer build checks that), and integer division by zero throws.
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
using GenApi::formula::FormulaError;
using GenApi::formula::Value;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

const std::vector<std::string> kNames = {"BIG", "MIN", "NEG1", "ZERO", "N", "HUGE", "NAN"};
const Value kValues[] = {
    Value::Int(kMax),    Value::Int(kMin),          Value::Int(-1), Value::Int(0), Value::Int(-70),
    Value::Float(1e300), Value::Float(std::nan(""))};

std::int64_t Integer(const std::string& expression) {
  return Formula::Compile(expression, kNames, true).EvaluateInteger(kValues);
}

double Float(const std::string& expression) {
  return Formula::Compile(expression, kNames, false).EvaluateFloat(kValues);
}

struct IntegerCase {
  const char* expression;
  std::int64_t result;
};

// Shows the expression, not the bytes, in test output.
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.expression << '"';
}

// Integer arithmetic wraps like two's complement hardware; shift counts are taken modulo 64,
// negative counts shift the other way.
const IntegerCase kIntegerCases[] = {
    {"BIG + 1", kMin},
    {"MIN - 1", kMax},
    {"BIG * 2", -2},
    {"-MIN", kMin},
    {"ABS(MIN)", kMin},
    {"NEG(MIN)", kMin},
    {"MIN / NEG1", kMin},
    {"MIN % NEG1", 0},
    {"2 ** 63", kMin},
    {"2 ** 64", 0},
    {"3 ** 0", 1},
    {"0 ** 0", 1},
    {"NEG1 ** -3", -1},
    {"NEG1 ** -4", 1},
    {"1 ** -5", 1},
    {"2 ** -5", 0},
    {"1 << 63", kMin},
    {"1 << 64", 1},
    {"1 << 65", 2},
    {"(1 << 64) - 1", 0},
    {"(1 << 32) - 1", 0xFFFFFFFF},
    {"1 << BIG", kMin},  // 63 modulo 64
    {"4 << -1", 2},
    {"8 >> -2", 32},
    {"1 << MIN", 1},  // a right shift by 2^63, that is by 0
    {"8 >> 64", 8},
    {"8 >> 65", 4},
    {"-1 >> 70", -1},
    {"MIN >> 63", -1},
    {"MIN >> N", 0},  // N is -70: a left shift by 70, that is by 6
    {"3 >> N", 192},
    {"0x7FFFFFFFFFFFFFFF", kMax},
    {"9223372036854775807", kMax},
    {"9223372036854775808", kMax},  // beyond int64: kept as a double, saturates
    {"HUGE", kMax},                 // float variables saturate when read
    {"-HUGE", kMin + 1},            // saturated on read, then negated
    {"NAN", 0},
    {"ROUND(BIG, -1)", kMin + 2},  // rounds up past the top and wraps
    {"ROUND(5, -30)", 0},
    {"SQRT(-1)", 0},  // NaN truncates to 0
    {"LN(0)", kMin},
};

class FormulaIntegerEdge : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(FormulaIntegerEdge, HasDefinedResult) {
  EXPECT_EQ(Integer(GetParam().expression), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaIntegerEdge, ::testing::ValuesIn(kIntegerCases));

struct DivisionCase {
  const char* expression;
  std::size_t position;  // of the dividing operator
};

// Shows the expression, not the bytes, in test output.
void PrintTo(const DivisionCase& c, std::ostream* os) {
  *os << '"' << c.expression << '"';
}

const DivisionCase kDivisionByZero[] = {
    {"1 / ZERO", 2},     {"1 % ZERO", 2},        {"BIG / (NEG1 + 1)", 4}, {"0 ** -1", 2},
    {"ZERO ** NEG1", 5}, {"1 / (0.5 - 0.5)", 2}, {"2.5 % ZERO", 4},       {"1 + (2 / ZERO)", 7},
};

class FormulaDivisionByZero : public ::testing::TestWithParam<DivisionCase> {};

TEST_P(FormulaDivisionByZero, ThrowsWithPositionOfOperator) {
  const Formula f = Formula::Compile(GetParam().expression, kNames, true);
  try {
    f.EvaluateInteger(kValues);
    FAIL() << "no error for " << GetParam().expression;
  } catch (const FormulaError& e) {
    EXPECT_EQ(e.Position(), GetParam().position);
    EXPECT_NE(std::string(e.what()).find("division by zero"), std::string::npos) << e.what();
  }
  EXPECT_THROW(f.EvaluateFloat(kValues), FormulaError);
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaDivisionByZero, ::testing::ValuesIn(kDivisionByZero));

TEST(FormulaFloatEdge, DivisionByZeroFollowsIeee) {
  EXPECT_EQ(Float("1 / ZERO"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Float("-1 / ZERO"), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(Float("ZERO / ZERO")));
  EXPECT_TRUE(std::isnan(Float("1 % ZERO")));
  EXPECT_TRUE(std::isnan(Float("0 ** -1 - 0 ** -1")));
}

TEST(FormulaFloatEdge, IntegerEvaluationOfSpecialValuesSaturates) {
  const auto integer = [](const char* expression) {
    return Formula::Compile(expression, kNames, false).EvaluateInteger(kValues);
  };
  EXPECT_EQ(integer("1 / ZERO"), kMax);
  EXPECT_EQ(integer("-1 / ZERO"), kMin);
  EXPECT_EQ(integer("ZERO / ZERO"), 0);
  EXPECT_EQ(integer("HUGE * 10"), kMax);
  EXPECT_EQ(integer("-2.9"), -2);
}

TEST(FormulaFloatEdge, ArithmeticIsDoubleAndBitOperationsUseInt64) {
  EXPECT_DOUBLE_EQ(Float("BIG + 1"), 9223372036854775808.0);
  EXPECT_DOUBLE_EQ(Float("MIN / NEG1"), 9223372036854775808.0);
  EXPECT_DOUBLE_EQ(Float("2 ** 64"), 18446744073709551616.0);
  EXPECT_DOUBLE_EQ(Float("-(0x8000000000000000)"), 9223372036854775808.0);
  EXPECT_DOUBLE_EQ(Float("HUGE & 0xFF"), 255);  // saturated to int64 max first
  EXPECT_DOUBLE_EQ(Float("1 << 64"), 1);
  EXPECT_DOUBLE_EQ(Float("ROUND(HUGE, 400)"), 1e300);
  EXPECT_DOUBLE_EQ(Float("ROUND(12345.678, -500)"), 0);
  EXPECT_TRUE(std::isnan(Float("NAN + 1")));
  EXPECT_EQ(Float("NAN = NAN"), 0);
  EXPECT_EQ(Float("NAN <> NAN"), 1);
  EXPECT_EQ(Float("NAN ? 1 : 2"), 1);  // only zero is false
}

}  // namespace

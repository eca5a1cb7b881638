// Malformed formulas are rejected at compile time with the offset of the offending token.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

using GenApi::formula::Formula;
using GenApi::formula::FormulaError;

const std::vector<std::string> kNames = {"A", "B"};

struct ErrorCase {
  const char* expression;
  std::size_t position;
  const char* messagePart;
};

// Shows the expression, not the bytes, in test output.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << '"' << c.expression << '"';
}

const ErrorCase kErrors[] = {
    {"", 0, "empty formula"},
    {"   ", 0, "empty formula"},
    {"1 +", 3, "unexpected end of formula"},
    {"(1 + 2", 6, "expected ')'"},
    {"1 + 2)", 5, "unexpected ')'"},
    {"A B", 2, "unexpected 'B'"},
    {"A(1)", 1, "unexpected '('"},
    {"1 +* 2", 3, "unexpected '*'"},
    {"(", 1, "unexpected end of formula"},
    {")", 0, "unexpected ')'"},
    {"1 ? 2", 5, "expected ':'"},
    {"1 ? 2 : ", 8, "unexpected end of formula"},
    {"1 == 1", 3, "unexpected '='"},
    {"!A", 0, "unexpected character '!'"},
    {"1 # 2", 2, "unexpected character '#'"},
    {"A\x01", 1, "unexpected character 0x01"},
    {"FOO + 1", 0, "unknown name 'FOO'"},
    {"A + foo", 4, "unknown name 'foo'"},
    {"A.B", 0, "unknown name 'A.B'"},
    {"sqrt(4)", 0, "unknown name 'sqrt'"},
    {"pi", 0, "unknown name 'pi'"},
    {"SQRT 4", 0, "SQRT needs '('"},
    {"SQRT()", 0, "SQRT takes 1 argument, not 0"},
    {"SQRT(1, 2)", 0, "SQRT takes 1 argument, not 2"},
    {"ROUND(1, 2, 3)", 0, "ROUND takes 1 or 2 arguments, not 3"},
    {"ABS(1", 5, "expected ')' after the arguments"},
    {"0x", 0, "hexadecimal number without digits"},
    {"0x1G", 0, "malformed number"},
    {"12abc", 0, "malformed number"},
    {"1.2.3", 0, "malformed number"},
    {"2e", 0, "malformed number"},
    {"0x1FFFFFFFFFFFFFFFF", 0, "exceeds 64 bits"},
    {"1 + 1e999", 4, "out of range"},
};

class FormulaSyntaxError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormulaSyntaxError, ReportsWhatAndWhere) {
  const ErrorCase& c = GetParam();
  for (const bool integer : {true, false}) {
    try {
      Formula::Compile(c.expression, kNames, integer);
      ADD_FAILURE() << "compiled: " << c.expression;
    } catch (const FormulaError& e) {
      EXPECT_EQ(e.Position(), c.position) << e.what();
      const std::string what = e.what();
      EXPECT_NE(what.find(c.messagePart), std::string::npos) << what;
      EXPECT_NE(what.find("at position " + std::to_string(c.position)), std::string::npos) << what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaSyntaxError, ::testing::ValuesIn(kErrors));

std::string Repeat(const std::string& part, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += part;
  return text;
}

struct NestingCase {
  const char* name;
  std::string (*build)(int depth);
  std::int64_t value;  // of the formula at the deepest allowed nesting
};

const NestingCase kNesting[] = {
    {"Brackets", [](int d) { return Repeat("(", d) + "1" + Repeat(")", d); }, 1},
    {"PrefixOperators", [](int d) { return Repeat("-", d) + "1"; }, 1},
    {"Functions", [](int d) { return Repeat("ABS(", d) + "1" + Repeat(")", d); }, 1},
    {"Exponents", [](int d) { return "1" + Repeat("**1", d); }, 1},
    {"Conditionals", [](int d) { return Repeat("0?0:", d) + "1"; }, 1},
    {"RightOperands", [](int d) { return Repeat("1+(", d) + "1" + Repeat(")", d); }, 257},
};

class FormulaNesting : public ::testing::TestWithParam<NestingCase> {};

// Nesting is capped so that hostile input cannot exhaust the stack of the loading thread.
TEST_P(FormulaNesting, AllowsDepth256AndRejectsDeeper) {
  const NestingCase& c = GetParam();
  const Formula ok = Formula::Compile(c.build(256), kNames, true);
  EXPECT_EQ(ok.EvaluateInteger(nullptr), c.value);
  EXPECT_EQ(Formula::Compile(c.build(256), kNames, false).EvaluateInteger(nullptr), c.value);
  try {
    Formula::Compile(c.build(257), kNames, true);
    ADD_FAILURE() << "depth 257 compiled";
  } catch (const FormulaError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than 256"), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FormulaNesting, ::testing::ValuesIn(kNesting),
                         [](const auto& info) { return std::string(info.param.name); });

// Chains of one operator level are loops, not recursion: their length is not limited.
TEST(FormulaLongChains, CompileAndEvaluateWithoutNestingLimit) {
  const int terms = 100000;
  EXPECT_EQ(Formula::Compile("1" + Repeat("+1", terms - 1), kNames, true).EvaluateInteger(nullptr),
            terms);
  EXPECT_EQ(Formula::Compile("0" + Repeat("||0", terms) + "||A", kNames, true)
                .EvaluateInteger(std::vector<GenApi::formula::Value>{GenApi::formula::Value::Int(5),
                                                                     GenApi::formula::Value::Int(0)}
                                     .data()),
            1);
  EXPECT_DOUBLE_EQ(Formula::Compile("1" + Repeat("*2", 62), kNames, false).EvaluateFloat(nullptr),
                   4611686018427387904.0);
}

}  // namespace

// How names in a formula resolve: variables (longest match), functions, constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

using GenApi::formula::Formula;
using GenApi::formula::FormulaError;
using GenApi::formula::Value;

std::int64_t Evaluate(const std::string& expression, const std::vector<std::string>& names,
                      const std::vector<Value>& values) {
  return Formula::Compile(expression, names, true).EvaluateInteger(values.data());
}

// A formula's few names are scanned, many are looked up in tables: both must answer alike,
// so the name tests run with the names as given and padded with unused ones.
std::vector<std::vector<std::string>> BothLookups(const std::vector<std::string>& names) {
  std::vector<std::string> padded = names;
  for (int k = 0; k < 20; ++k) padded.push_back("Unused" + std::to_string(k));
  return {names, padded};
}

TEST(FormulaNames, LongestVariableNameWins) {
  const std::vector<std::string> names = {"A", "AB", "A.B", "MAX", "MAX-WIDTH", "WIDTH"};
  std::vector<Value> values = {Value::Int(1),   Value::Int(10),   Value::Int(100),
                               Value::Int(500), Value::Int(7000), Value::Int(20)};
  values.resize(names.size() + 20);
  for (const auto& given : BothLookups(names)) {
    SCOPED_TRACE(given.size());
    EXPECT_EQ(Evaluate("AB + A.B + A", given, values), 111);
    EXPECT_EQ(Evaluate("MAX-WIDTH", given, values), 7000);
    EXPECT_EQ(Evaluate("MAX - WIDTH", given, values), 480);
    EXPECT_EQ(Evaluate("MAX-WIDTH-WIDTH", given, values), 6980);
  }
}

// Repeated names mean the first; a compound name wins only where all of it matches.
TEST(FormulaNames, RepeatedAndCompoundNames) {
  const std::vector<std::string> names = {"A", "A", "B", "A-B-C", "A-B-C", "C"};
  std::vector<Value> values = {Value::Int(1),   Value::Int(2),    Value::Int(10),
                               Value::Int(500), Value::Int(7000), Value::Int(100)};
  values.resize(names.size() + 20);
  const struct {
    const char* expression;
    std::int64_t value;
  } cases[] = {{"A", 1}, {"A-B", -9}, {"A-B-C", 500}, {"A-B - C", -109}, {"A-B-C-A", 499}};
  for (const auto& given : BothLookups(names))
    for (const auto& c : cases)
      EXPECT_EQ(Evaluate(c.expression, given, values), c.value)
          << c.expression << " over " << given.size() << " names";
}

// Every name is found by lookup, not by a scan of all names: a formula over a hundred
// thousand variables compiles at once (timed in the engine benchmarks) and reads each one.
TEST(FormulaNames, HundredThousandVariables) {
  constexpr std::size_t kCount = 100000;
  std::vector<std::string> names;
  std::vector<Value> values;
  std::string expression;
  for (std::size_t k = 0; k < kCount; ++k) {
    names.push_back("Var" + std::to_string(k));
    values.push_back(Value::Int(static_cast<std::int64_t>(k)));
    expression += (k == 0 ? "" : " + ") + names.back();
  }
  const Formula f = Formula::Compile(expression, names, true);
  EXPECT_EQ(f.EvaluateInteger(values.data()), static_cast<std::int64_t>(kCount * (kCount - 1) / 2));
  EXPECT_EQ(f.ReferencedVariables().size(), kCount);
}

TEST(FormulaNames, VariableMustEndAtNameBoundary) {
  const std::vector<std::string> names = {"A"};
  EXPECT_THROW(Formula::Compile("AA", names, true), FormulaError);
  EXPECT_THROW(Formula::Compile("A1", names, true), FormulaError);
  EXPECT_EQ(Evaluate("A+A", names, {Value::Int(2)}), 4);
}

TEST(FormulaNames, AreCaseSensitive) {
  const std::vector<std::string> names = {"Gain", "GAIN"};
  EXPECT_EQ(Evaluate("Gain * 10 + GAIN", names, {Value::Int(1), Value::Int(2)}), 12);
  EXPECT_THROW(Formula::Compile("gain", names, true), FormulaError);
}

// Real descriptions name variables EXP, E and so on: a variable hides a constant, and a
// function is called only where '(' follows its name.
TEST(FormulaNames, FunctionAndConstantNamesMayBeVariables) {
  const std::vector<std::string> names = {"EXP", "E", "PI"};
  const std::vector<Value> values = {Value::Int(1), Value::Int(5), Value::Int(9)};
  EXPECT_EQ(Evaluate("( EXP = 1 ) ? 0 : 1", names, values), 0);
  EXPECT_EQ(Evaluate("EXP(0) + EXP", names, values), 2);
  EXPECT_EQ(Evaluate("EXP (0)", names, values), 1);
  EXPECT_EQ(Evaluate("E + PI", names, values), 14);
}

TEST(FormulaNames, ReferencedVariablesAreSortedAndUnique) {
  const std::vector<std::string> names = {"A", "B", "C", "D"};
  EXPECT_EQ(Formula::Compile("D + A + A * D", names, true).ReferencedVariables(),
            (std::vector<std::uint32_t>{0, 3}));
  EXPECT_EQ(Formula::Compile("C ? 1 : B", names, false).ReferencedVariables(),
            (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(Formula::Compile("1 + PI", names, true).ReferencedVariables().empty());
}

// Integer formulas truncate float variables toward zero; float formulas widen integers.
TEST(FormulaNames, MixedVariableKinds) {
  const std::vector<std::string> names = {"I", "F"};
  const std::vector<Value> values = {Value::Int(3), Value::Float(-2.75)};
  const Formula integer = Formula::Compile("I * 10 + F", names, true);
  EXPECT_EQ(integer.EvaluateInteger(values.data()), 28);
  const Formula real = Formula::Compile("I * 10 + F", names, false);
  EXPECT_DOUBLE_EQ(real.EvaluateFloat(values.data()), 27.25);
  EXPECT_EQ(real.EvaluateInteger(values.data()), 27);
}

TEST(FormulaNames, MissingValuesAreAnErrorNotACrash) {
  const Formula f = Formula::Compile("A + 1", {"A"}, true);
  EXPECT_THROW(f.EvaluateInteger(nullptr), FormulaError);
  EXPECT_EQ(Formula::Compile("2 + 1", {"A"}, true).EvaluateInteger(nullptr), 3);
}

}  // namespace

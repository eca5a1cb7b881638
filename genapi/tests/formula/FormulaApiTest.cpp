// The Formula object itself: empty state, text, copies, concurrent evaluation.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "formula/Formula.h"

namespace {

using GenApi::formula::Formula;
using GenApi::formula::FormulaError;
using GenApi::formula::Value;

TEST(FormulaApi, DefaultIsEmptyAndEvaluatesToZero) {
  const Formula f;
  EXPECT_TRUE(f.Empty());
  EXPECT_EQ(f.EvaluateInteger(nullptr), 0);
  EXPECT_EQ(f.EvaluateFloat(nullptr), 0.0);
  EXPECT_TRUE(f.ReferencedVariables().empty());
  EXPECT_EQ(f.Text(), "");
}

TEST(FormulaApi, KeepsTextAndSurvivesCopies) {
  const std::string text = " (A + 1) * 2 ";
  Formula copy;
  {
    const Formula f = Formula::Compile(text, {"A"}, true);
    EXPECT_FALSE(f.Empty());
    EXPECT_EQ(f.Text(), text);
    copy = f;
  }
  const Value a = Value::Int(4);
  EXPECT_EQ(copy.EvaluateInteger(&a), 10);
  EXPECT_EQ(copy.Text(), text);
}

TEST(FormulaApi, ValueFactories) {
  const Value i = Value::Int(-3);
  EXPECT_FALSE(i.isFloat);
  EXPECT_EQ(i.i, -3);
  const Value f = Value::Float(0.5);
  EXPECT_TRUE(f.isFloat);
  EXPECT_EQ(f.f, 0.5);
}

TEST(FormulaApi, ErrorCarriesPosition) {
  const FormulaError e("bad thing", 7);
  EXPECT_EQ(e.Position(), 7u);
  EXPECT_STREQ(e.what(), "bad thing at position 7");
}

// One compiled formula is shared by many threads; each evaluation has its own scratch.
TEST(FormulaApi, ConcurrentEvaluationOfOneFormula) {
  // Deep enough to need more than the on-stack scratch slots.
  std::string deep = "X";
  for (int k = 0; k < 60; ++k) deep = "1+(" + deep + ")";
  const Formula f = Formula::Compile("(" + deep + ") * (X > 10 ? 2 : 3)", {"X"}, true);
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 2000; ++k) {
        const std::int64_t x = t * 1000 + k;
        const Value v = Value::Int(x);
        if (f.EvaluateInteger(&v) != (60 + x) * (x > 10 ? 2 : 3)) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace

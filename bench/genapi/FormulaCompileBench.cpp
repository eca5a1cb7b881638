// Compile time of a formula over many variables: names are found by lookup, so it grows
// with the formula's length, not with the length times the number of variables.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "formula/Formula.h"

namespace {

void BM_CompileManyVariables(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> names;
  std::string expression;
  for (std::size_t k = 0; k < count; ++k) {
    names.push_back("VAR_" + std::to_string(k));
    expression += (k == 0 ? "" : " + ") + names.back();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(GenApi::formula::Formula::Compile(expression, names, true));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileManyVariables)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

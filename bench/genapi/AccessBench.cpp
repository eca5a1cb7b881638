// Reads, formulas and writes on one loaded map, through a counting in-memory port.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchPort.h"
#include "FormulaNodes.h"

using namespace GenApi;

namespace {

const std::string kDescription = genapi_bench::Describe(
    R"(
  <IntReg Name="Cached"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <Integer Name="Width"><pValue>Cached</pValue><Min>0</Min><Max>100000</Max></Integer>
  <IntReg Name="Uncached"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
    <Cachable>NoCache</Cachable></IntReg>
)" + std::string(genapi_bench::kRegisterVariables) +
    genapi_bench::kFormulaNodes + R"(
  <Converter Name="Exposure"><pVariable Name="K">V2</pVariable>
    <FormulaTo>FROM / (K + 10)</FormulaTo><FormulaFrom>TO * (K + 10)</FormulaFrom><pValue>V1</pValue></Converter>
  <IntConverter Name="Offset"><FormulaTo>(FROM + 100) / 2</FormulaTo><FormulaFrom>TO * 2 - 100</FormulaFrom><pValue>V1</pValue></IntConverter>
  <IntReg Name="Selector"><Address>0x50</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
)" + [] {
      // Twenty registers indexed by the selector, each with a formula on top: writing the
      // selector invalidates forty nodes.
      std::string body;
      for (int i = 0; i < 20; ++i) {
        std::string n = std::to_string(i);
        body += "<IntReg Name=\"Sel" + n + "\"><Address>" + std::to_string(0x100 + 0x40 * i) +
                "</Address><pIndex "
                "Offset=\"4\">Selector</pIndex><Length>4</Length><AccessMode>RW</AccessMode>"
                "<pPort>Device</pPort></IntReg>\n<IntSwissKnife Name=\"Dep" +
                n + "\"><pVariable Name=\"X\">Sel" + n +
                "</pVariable><Formula>X * 2</Formula></IntSwissKnife>\n";
      }
      return body;
    }());

struct Fixture {
  CNodeMapRef map;
  genapi_bench::CountingPort port;
  Fixture() {
    map._LoadXMLFromString(kDescription);
    map._Connect(&port, "Device");
  }
  template <class Pointer>
  Pointer Get(const char* name) {
    return Pointer(map._GetNode(name));
  }
};

void BM_CachedIntegerRead(benchmark::State& state) {
  Fixture f;
  CIntegerPtr width = f.Get<CIntegerPtr>("Width");
  width->GetValue();
  for (auto _ : state) benchmark::DoNotOptimize(width->GetValue());
  state.counters["port_reads"] = static_cast<double>(f.port.reads);
}
BENCHMARK(BM_CachedIntegerRead);

void BM_PortReadAlone(benchmark::State& state) {
  genapi_bench::CountingPort port;
  std::uint8_t buffer[4];
  for (auto _ : state) {
    port.Read(buffer, 0x20, 4);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_PortReadAlone);

void BM_UncachedIntRegRead(benchmark::State& state) {
  Fixture f;
  CIntegerPtr reg = f.Get<CIntegerPtr>("Uncached");
  for (auto _ : state) benchmark::DoNotOptimize(reg->GetValue());
  state.counters["port_reads_per_read"] =
      benchmark::Counter(static_cast<double>(f.port.reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UncachedIntRegRead);

void BM_IgnoreCacheIntRegRead(benchmark::State& state) {
  Fixture f;
  CIntegerPtr reg = f.Get<CIntegerPtr>("Cached");
  for (auto _ : state) benchmark::DoNotOptimize(reg->GetValue(false, true));
}
BENCHMARK(BM_IgnoreCacheIntRegRead);

void BM_IntSwissKnifeFiveVariables(benchmark::State& state) {
  Fixture f;
  CIntegerPtr knife = f.Get<CIntegerPtr>("Knife5");
  knife->GetValue();
  for (auto _ : state) benchmark::DoNotOptimize(knife->GetValue());
}
BENCHMARK(BM_IntSwissKnifeFiveVariables);

void BM_SwissKnifeFiveVariables(benchmark::State& state) {
  Fixture f;
  CFloatPtr knife = f.Get<CFloatPtr>("FloatKnife5");
  knife->GetValue();
  for (auto _ : state) benchmark::DoNotOptimize(knife->GetValue());
}
BENCHMARK(BM_SwissKnifeFiveVariables);

void BM_ConverterRead(benchmark::State& state) {
  Fixture f;
  CFloatPtr exposure = f.Get<CFloatPtr>("Exposure");
  exposure->GetValue();
  for (auto _ : state) benchmark::DoNotOptimize(exposure->GetValue());
}
BENCHMARK(BM_ConverterRead);

void BM_IntConverterRead(benchmark::State& state) {
  Fixture f;
  CIntegerPtr offset = f.Get<CIntegerPtr>("Offset");
  offset->GetValue();
  for (auto _ : state) benchmark::DoNotOptimize(offset->GetValue());
}
BENCHMARK(BM_IntConverterRead);

void BM_ConverterWrite(benchmark::State& state) {
  Fixture f;
  CFloatPtr exposure = f.Get<CFloatPtr>("Exposure");
  double value = 0;
  for (auto _ : state) exposure->SetValue(value += 10.0, false);
}
BENCHMARK(BM_ConverterWrite);

void BM_WriteInvalidatingDependents(benchmark::State& state) {
  Fixture f;
  CIntegerPtr selector = f.Get<CIntegerPtr>("Selector");
  std::int64_t value = 0;
  int callbacks = 0;
  if (state.range(0)) {
    for (int i = 0; i < 20; ++i)
      Register(f.map._GetNode(("Dep" + std::to_string(i)).c_str()), [&](INode*) { ++callbacks; });
  }
  for (auto _ : state) selector->SetValue(value++ & 7);
  state.counters["callbacks_per_write"] =
      benchmark::Counter(callbacks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WriteInvalidatingDependents)->Arg(0)->Arg(1);

void BM_AccessModeCached(benchmark::State& state) {
  Fixture f;
  INode* node = f.map._GetNode("Knife5");
  node->GetAccessMode();
  for (auto _ : state) benchmark::DoNotOptimize(node->GetAccessMode());
}
BENCHMARK(BM_AccessModeCached);

}  // namespace

// The first read of a formula node against a later read of it, ours and, where the peer
// engine was found at build time, the peer's, over the same description. The formula's inputs
// are integers with literal values, so that no register space is needed and what is timed is
// the formula: its preparation on the first read, its evaluation on every read.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "FormulaNodes.h"
#include "GenApi/GenApi.h"

#ifdef GENAPI_BENCH_PEER
#include <arv.h>
#endif

namespace {

const std::string kDescription = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="Bench" VendorName="Bench" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="0" VersionGuid="0"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
  <Integer Name="V1"><Value>7</Value></Integer>
  <Integer Name="V2"><Value>3</Value></Integer>
  <Integer Name="V3"><Value>5</Value></Integer>
  <Integer Name="V4"><Value>2</Value></Integer>
  <Integer Name="V5"><Value>4</Value></Integer>
)") + genapi_bench::kFormulaNodes +
                                 "</RegisterDescription>\n";

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Each iteration loads a fresh map (not timed) and times one read of the node: the first
// when `first`, else the second.
void Ours(benchmark::State& state, const char* node, bool first) {
  const GenICam::gcstring text(kDescription);
  for (auto _ : state) {
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(text);
    GenApi::CValuePtr value(map._GetNode(node));
    if (!first) value->ToString();
    double start = Now();
    benchmark::DoNotOptimize(value->ToString());
    state.SetIterationTime(Now() - start);
  }
}

#ifdef GENAPI_BENCH_PEER
void Peer(benchmark::State& state, const char* node, bool first) {
  for (auto _ : state) {
    ArvGc* genicam = arv_gc_new(nullptr, kDescription.data(), kDescription.size());
    ArvGcNode* gcNode = arv_gc_get_node(genicam, node);
    bool integer = ARV_IS_GC_INTEGER(gcNode);
    auto read = [&] {
      GError* error = nullptr;
      double result =
          integer ? static_cast<double>(arv_gc_integer_get_value(ARV_GC_INTEGER(gcNode), &error))
                  : arv_gc_float_get_value(ARV_GC_FLOAT(gcNode), &error);
      if (error) {
        state.SkipWithError(error->message);
        g_error_free(error);
      }
      return result;
    };
    if (!first) read();
    double start = Now();
    benchmark::DoNotOptimize(read());
    state.SetIterationTime(Now() - start);
    g_object_unref(genicam);
  }
}
#endif

void Register(const char* label, const char* node) {
  for (bool first : {true, false}) {
    std::string which = first ? "/first" : "/later";
    benchmark::RegisterBenchmark(("FirstRead/ours/" + std::string(label) + which).c_str(), Ours,
                                 node, first)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
#ifdef GENAPI_BENCH_PEER
    benchmark::RegisterBenchmark(("FirstRead/peer/" + std::string(label) + which).c_str(), Peer,
                                 node, first)
        ->UseManualTime()
        ->Unit(benchmark::kNanosecond);
#endif
  }
}

const int registered = [] {
  Register("IntSwissKnife5", "Knife5");
  Register("SwissKnife5", "FloatKnife5");
  return 0;
}();

}  // namespace

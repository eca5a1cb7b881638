// What the one per-frame name lookup costs on its own: the library resolves DSQueueBuffer by
// name at every CBuffer::Queue, as every module operation resolves its entry points.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

namespace kdga_bench {
namespace {

void EntryPointLookup(benchmark::State& state) {
  void* const library = dlopen(KDSIM_PRODUCER_PATH, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    state.SkipWithError("cannot load the simulated producer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(dlsym(library, "DSQueueBuffer"));
  dlclose(library);
}

}  // namespace

BENCHMARK(EntryPointLookup)->Name("acquisition/lookup/DSQueueBuffer");

}  // namespace kdga_bench

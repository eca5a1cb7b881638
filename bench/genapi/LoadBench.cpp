// Load time of every real description of the corpus, per file and per MB, and the heap a
// loaded map keeps per MB of description.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GenApi/GenApi.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void LoadFile(benchmark::State& state, const std::string& path) {
  // Held as the interface's string type, so that no iteration times a copy made only to
  // convert the argument.
  const GenICam::gcstring text = ReadFile(path);
  std::size_t nodes = 0;
  for (auto _ : state) {
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(text);
    nodes = map._GetNodeMap()->GetNumNodes();
    state.PauseTiming();  // releasing the map is not part of loading it
    map._Destroy();
    state.ResumeTiming();
  }
  const double megabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["MB"] = megabytes;
  // Load time per MB of description (seconds; "12m" reads 12 ms).
  state.counters["s_per_MB"] = benchmark::Counter(
      megabytes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

  // Heap held by one loaded map, per byte of description.
  std::size_t before = mallinfo2().uordblks;
  {
    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(text);
    std::size_t after = mallinfo2().uordblks;
    state.counters["heap_MB"] = static_cast<double>(after - before) / (1024.0 * 1024.0);
    state.counters["heap_per_desc_byte"] =
        static_cast<double>(after - before) / static_cast<double>(text.size());
  }
}

int RegisterCorpus() {
  std::vector<std::string> files;
  if (DIR* dir = opendir(GENAPI_CORPUS_DIR)) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".xml") files.push_back(name);
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& name : files)
    benchmark::RegisterBenchmark(("Load/" + name).c_str(), LoadFile,
                                 std::string(GENAPI_CORPUS_DIR) + "/" + name)
        ->Unit(benchmark::kMillisecond);
  return 0;
}

const int registered = RegisterCorpus();

}  // namespace

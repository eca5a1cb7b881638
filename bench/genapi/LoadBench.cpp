// Load time of every real description of the corpus, per file and per MB, the heap a loaded
// map keeps per MB of description, and, measured alternately in the same run, how the load
// compares with a plain DOM parse of the same text (the floor) and, where the peer engine was
// found at build time, with the peer's load of the same text.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <malloc.h>
#include <time.h>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GenApi/GenApi.h"

#ifdef GENAPI_BENCH_PEER
#include <arv.h>
#endif

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void LoadOurs(const GenICam::gcstring& text) {
  GenApi::CNodeMapRef map;
  map._LoadXMLFromString(text);
  benchmark::DoNotOptimize(map._GetNodeMap());
}

// The parser the engine uses, with the same options, on a copy of the text: what any load
// of this text costs before a single node is built.
void ParseOnly(const GenICam::gcstring& text) {
  pugi::xml_document document;
  benchmark::DoNotOptimize(
      document.load_buffer(text.c_str(), text.size(),
                           pugi::parse_default | pugi::parse_trim_pcdata | pugi::parse_embed_pcdata,
                           pugi::encoding_utf8));
}

#ifdef GENAPI_BENCH_PEER
// Whether the peer builds a document of the text at all: one it refuses early says nothing
// about its speed.
bool PeerLoads(const GenICam::gcstring& text) {
  ArvGc* genicam = arv_gc_new(nullptr, text.c_str(), text.size());
  bool loaded = genicam && arv_dom_document_get_document_element(ARV_DOM_DOCUMENT(genicam));
  if (genicam) g_object_unref(genicam);
  return loaded;
}

void LoadPeer(const GenICam::gcstring& text) {
  ArvGc* genicam = arv_gc_new(nullptr, text.c_str(), text.size());
  benchmark::DoNotOptimize(genicam);
  if (genicam) g_object_unref(genicam);
}
#endif

// Thread CPU time of one call of each, the best of `rounds`, taken in turn so that the
// machine's load at the time weighs on all of them alike.
template <std::size_t N>
void BestOf(int rounds, void (*const (&loads)[N])(const GenICam::gcstring&),
            const GenICam::gcstring& text, double (&best)[N]) {
  std::fill(best, best + N, 1e30);
  for (int round = 0; round < rounds; ++round)
    for (std::size_t i = 0; i < N; ++i) {
      double start = ThreadSeconds();
      loads[i](text);
      best[i] = std::min(best[i], ThreadSeconds() - start);
    }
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

  // Ratios from thread CPU time, best of a few alternating rounds.
#ifdef GENAPI_BENCH_PEER
  void (*const loads[])(const GenICam::gcstring&) = {LoadOurs, ParseOnly, LoadPeer};
#else
  void (*const loads[])(const GenICam::gcstring&) = {LoadOurs, ParseOnly};
#endif
  double best[sizeof loads / sizeof loads[0]];
  BestOf(5, loads, text, best);
  state.counters["cpu_s_per_MB"] = best[0] / megabytes;
  state.counters["over_parse"] = best[0] / best[1];  // 1 would be the parse alone
#ifdef GENAPI_BENCH_PEER
  if (PeerLoads(text))
    state.counters["peer_over_ours"] = best[2] / best[0];  // times faster than the peer
  else
    state.counters["peer_refused"] = 1;
#endif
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

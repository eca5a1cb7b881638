#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchSettings.h"

namespace kdga_bench {

namespace {

// Each pace runs both loops; their ratio is the library's overhead under that pace.
constexpr const char* kPaces[] = {"free_running", "idle_producer"};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    Times& times = times_[run.run_name.function_name + "/" + run.run_name.args];
    if (run.run_type == Run::RT_Iteration) {
      times.iterations.push_back(run.GetAdjustedRealTime());
    } else if (run.aggregate_name == "median") {
      times.median = run.GetAdjustedRealTime();
    }
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  const auto perFrame = [&](const std::string& name) {
    const auto found = times_.find(name);
    if (found == times_.end()) return -1.0;
    const Times& times = found->second;
    if (times.median >= 0) return times.median;
    return times.iterations.empty() ? -1.0 : Median(times.iterations);
  };
  for (const char* pace : kPaces) {
    for (const int buffers : kBufferCounts) {
      const std::string suffix = std::string(pace) + "/" + std::to_string(buffers);
      const double library = perFrame("acquisition/library/" + suffix);
      const double raw = perFrame("acquisition/raw/" + suffix);
      if (library > 0 && raw > 0) {
        std::fprintf(stdout, "%s per frame: library %.0f ns, raw %.0f ns, ratio %.3f\n",
                     suffix.c_str(), library, raw, library / raw);
      }
      const double camera = perFrame("acquisition/camera/" + suffix);
      if (camera > 0 && library > 0) {
        std::fprintf(stdout, "%s per frame: camera %.0f ns, library %.0f ns, ratio %.3f\n",
                     suffix.c_str(), camera, library, camera / library);
      }
    }
  }
  std::fflush(stdout);
}

}  // namespace kdga_bench

// The console report plus one closing line per pace: the library loop's per-frame time over
// the raw loop's, from the medians when the run has repetitions.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kdga_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Times {
    std::vector<double> iterations;  // real time per frame of each repetition
    double median = -1;              // from the aggregate, when there is one
  };
  std::map<std::string, Times> times_;  // by benchmark family name
};

}  // namespace kdga_bench

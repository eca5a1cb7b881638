#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace kdga {

struct FrameCounts {
  std::uint64_t frames = 0;
  std::uint64_t incomplete = 0;
  std::uint64_t lost = 0;
};

// Acquisition progress on standard error: a bar redrawn in place on a terminal, a plain line
// every second otherwise.
class Progress {
 public:
  Progress(std::uint64_t total, bool terminal, std::FILE* out = stderr);
  // Ends a bar that an error left open, so that the error starts on a line of its own.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Whether an update is due `seconds` after the start.
  bool Due(double seconds) const;
  void Show(const FrameCounts& counts, double seconds);
  // Shows the final counts on a terminal and ends the bar's line.
  void Finish(const FrameCounts& counts, double seconds);

  // The text of one update, without line control.
  static std::string Line(std::uint64_t total, const FrameCounts& counts, double seconds,
                          bool withBar);

 private:
  std::uint64_t total_;
  bool terminal_;
  std::FILE* out_;
  double lastShown_ = 0;
  bool lineOpen_ = false;
};

}  // namespace kdga

#include "Progress.h"

#include <algorithm>
#include <cinttypes>

namespace kdga {
namespace {

constexpr int kBarWidth = 30;
constexpr double kTerminalPeriod = 0.1;
constexpr double kPlainPeriod = 1.0;

}  // namespace

Progress::Progress(std::uint64_t total, bool terminal, std::FILE* out)
    : total_(total), terminal_(terminal), out_(out) {}

std::string Progress::Line(std::uint64_t total, const FrameCounts& counts, double seconds,
                           bool withBar) {
  std::string line;
  if (withBar && total > 0) {
    double done = std::min(1.0, static_cast<double>(counts.frames) / static_cast<double>(total));
    int filled = static_cast<int>(kBarWidth * done);
    line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
  }
  char text[160];
  if (total > 0) {
    std::snprintf(text, sizeof text, "%" PRIu64 "/%" PRIu64 " frames", counts.frames, total);
  } else {
    std::snprintf(text, sizeof text, "%" PRIu64 " frames", counts.frames);
  }
  line += text;
  double rate = seconds > 0 ? static_cast<double>(counts.frames) / seconds : 0;
  std::snprintf(text, sizeof text, "  %.1f fps  lost %" PRIu64 "  incomplete %" PRIu64, rate,
                counts.lost, counts.incomplete);
  return line + text;
}

Progress::~Progress() {
  if (lineOpen_) std::fprintf(out_, "\n");
}

bool Progress::Due(double seconds) const {
  return seconds - lastShown_ >= (terminal_ ? kTerminalPeriod : kPlainPeriod);
}

void Progress::Show(const FrameCounts& counts, double seconds) {
  lastShown_ = seconds;
  std::string line = Line(total_, counts, seconds, terminal_);
  if (terminal_) {
    std::fprintf(out_, "\r%s\033[K", line.c_str());
    lineOpen_ = true;
  } else {
    std::fprintf(out_, "%s\n", line.c_str());
  }
  std::fflush(out_);
}

void Progress::Finish(const FrameCounts& counts, double seconds) {
  if (!terminal_) return;
  Show(counts, seconds);
  std::fprintf(out_, "\n");
  lineOpen_ = false;
  std::fflush(out_);
}

}  // namespace kdga

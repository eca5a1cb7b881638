#include "NameSuggestions.h"

#include <algorithm>
#include <utility>

#include "Text.h"

namespace kdga {

std::size_t EditDistance(const std::string& first, const std::string& second) {
  const std::string a = ToLower(first);
  const std::string b = ToLower(second);
  // Three rows of the optimal-string-alignment table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string> ClosestNames(const std::string& name,
                                      const std::vector<std::string>& candidates,
                                      std::size_t maxCount) {
  const std::string lowered = ToLower(name);
  const std::size_t allowed = std::max<std::size_t>(2, name.size() / 3);
  // Ranked by kind of match, then by how much the lengths differ.
  struct Ranked {
    std::size_t rank;
    std::size_t lengthDifference;
    const std::string* candidate;
  };
  std::vector<Ranked> ranked;
  for (const auto& candidate : candidates) {
    const std::string other = ToLower(candidate);
    std::size_t rank;
    if (other == lowered) {
      rank = 0;
    } else if (lowered.size() >= 3 && (other.find(lowered) != std::string::npos ||
                                       lowered.find(other) != std::string::npos)) {
      rank = 1;
    } else {
      std::size_t distance = EditDistance(lowered, other);
      if (distance > allowed) continue;
      rank = 1 + distance;
    }
    std::size_t difference = other.size() > lowered.size() ? other.size() - lowered.size()
                                                           : lowered.size() - other.size();
    ranked.push_back({rank, difference, &candidate});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& x, const Ranked& y) {
    return std::make_pair(x.rank, x.lengthDifference) < std::make_pair(y.rank, y.lengthDifference);
  });
  std::vector<std::string> names;
  for (const auto& entry : ranked) {
    if (names.size() == maxCount) break;
    if (std::find(names.begin(), names.end(), *entry.candidate) == names.end()) {
      names.push_back(*entry.candidate);
    }
  }
  return names;
}

}  // namespace kdga

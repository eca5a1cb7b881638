#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kdga {

// The candidates nearest to a mistyped name, best first: the same name in another case, names
// that contain it or that it contains, then names within a small edit distance.
std::vector<std::string> ClosestNames(const std::string& name,
                                      const std::vector<std::string>& candidates,
                                      std::size_t maxCount = 3);

// Edit distance (insertions, deletions, substitutions, adjacent swaps), ignoring case.
std::size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace kdga

/*
 * Keeps the accepted differences between two engines and tracks which of them still occur. Load
 * fills the map, Reason looks a place up and marks it as seen, and Stale returns what was never
 * marked. Stale therefore means something only after the whole comparison has asked for its
 * reasons.
 */
#include "JudgedList.h"

#include <fstream>
#include <vector>

namespace differential {

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    // For the last field tab is npos, and substr cuts the oversized count at the end of the line.
    // Neighbouring tabs give an empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

bool JudgedList::Load(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path + ": cannot be read";
    return false;
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const auto fields = SplitTabs(line);
    // A tab inside the reason makes a fifth field and is refused.
    if (fields.size() != 4 || fields[3].empty()) {
      error = path + ":" + std::to_string(number) +
              ": expected file, node, property and reason separated by tabs";
      return false;
    }
    Place place{fields[0], fields[1], fields[2]};
    if (!reasons_.emplace(place, fields[3]).second) {
      error = path + ":" + std::to_string(number) + ": " + fields[0] + " " + fields[1] + " " +
              fields[2] + " is judged twice";
      return false;
    }
  }
  return true;
}

const std::string* JudgedList::Reason(const Place& place) {
  auto it = reasons_.find(place);
  if (it == reasons_.end()) return nullptr;
  seen_.insert(place);
  return &it->second;
}

std::set<Place> JudgedList::Stale() const {
  std::set<Place> stale;
  for (const auto& [place, reason] : reasons_)
    if (!seen_.count(place)) stale.insert(place);
  return stale;
}

}  // namespace differential

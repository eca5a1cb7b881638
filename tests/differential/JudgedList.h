#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

namespace differential {

// Where two engines differ: a file, a node in it ("-" for the file as a whole) and the
// property that differs ("kind", "access", "value", "min", "entry <name>", ...).
struct Place {
  std::string file, node, property;
  bool operator<(const Place& other) const {
    return std::tie(file, node, property) < std::tie(other.file, other.node, other.property);
  }
};

// The differences we looked at and judged, each with its reason, read from a tab-separated
// file of "file  node  property  reason" lines; '#' starts a comment line.
class JudgedList {
 public:
  // Returns false with a message naming the line when the file is unreadable or malformed.
  bool Load(const std::string& path, std::string& error);
  // The reason, or nullptr when the difference was not judged. Marks the entry as seen.
  const std::string* Reason(const Place& place);
  // Entries that matched no difference in this run.
  std::set<Place> Stale() const;

 private:
  std::map<Place, std::string> reasons_;
  std::set<Place> seen_;
};

}  // namespace differential

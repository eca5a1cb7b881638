// Finds the variable that a name in a formula stands for: the longest variable name that
// matches at that place and ends at a name boundary (the first one listed when names repeat).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GenApi {
namespace formula {
namespace detail {

class VariableTable {
 public:
  explicit VariableTable(const std::vector<std::string>& names);

  static constexpr std::uint32_t kNone = UINT32_MAX;

  // `rest` is the formula from the name's first character on, `word` the run of name
  // characters there. The index of the matching variable, or kNone.
  std::uint32_t Find(std::string_view rest, std::string_view word) const;

 private:
  std::uint32_t FindByScan(std::string_view rest, std::string_view word) const;

  // A formula has a handful of names, typically: comparing each costs less than building
  // the tables below.
  static constexpr std::size_t kScanned = 16;
  const std::vector<std::string>& names_;
  // Names made of name characters only can match nothing but the whole word: one lookup.
  std::unordered_map<std::string_view, std::uint32_t> plain_;
  // Names such as "MAX-WIDTH" span several tokens; grouped by their leading word, longest
  // first, so a word only meets the few that start with it.
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> compound_;
};

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

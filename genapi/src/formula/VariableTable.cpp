#include "formula/VariableTable.h"

#include <algorithm>

#include "formula/Lexer.h"

namespace GenApi {
namespace formula {
namespace detail {
namespace {

// Variable names are a few characters long: a loop costs less than a call.
bool Same(const char* a, const char* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

}  // namespace

VariableTable::VariableTable(const std::vector<std::string>& names) : names_(names) {
  if (names.size() <= kScanned) return;
  plain_.reserve(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    const std::string_view name = names[k];
    if (name.empty() || !IsNameStart(name[0])) continue;  // never matches where a name starts
    std::size_t lead = 1;
    while (lead < name.size() && IsNameChar(name[lead])) ++lead;
    const auto index = static_cast<std::uint32_t>(k);
    if (lead == name.size())
      plain_.emplace(name, index);  // keeps the first of repeated names
    else
      compound_[name.substr(0, lead)].push_back(index);
  }
  for (auto& entry : compound_) {
    std::stable_sort(
        entry.second.begin(), entry.second.end(),
        [this](std::uint32_t a, std::uint32_t b) { return names_[a].size() > names_[b].size(); });
  }
}

std::uint32_t VariableTable::Find(std::string_view rest, std::string_view word) const {
  if (names_.size() <= kScanned) return FindByScan(rest, word);
  // A compound name is longer than the word it starts with, so it wins whenever it matches.
  if (!compound_.empty()) {
    const auto group = compound_.find(word);
    if (group != compound_.end()) {
      for (const std::uint32_t index : group->second) {
        const std::string& name = names_[index];
        if (name.size() > rest.size() || rest.compare(0, name.size(), name) != 0) continue;
        if (name.size() < rest.size() && IsNameChar(rest[name.size()])) continue;
        return index;
      }
    }
  }
  const auto plain = plain_.find(word);
  return plain == plain_.end() ? kNone : plain->second;
}

// The same answer as the tables give: a compound name (the word, then a character that is
// not a name character, ...) matching the text is longer than the word and wins, the longest
// first; among names of one length the first listed.
std::uint32_t VariableTable::FindByScan(std::string_view rest, std::string_view word) const {
  std::uint32_t best = kNone;
  std::size_t bestSize = 0;
  const std::size_t wordSize = word.size();
  const char first = word[0];
  const std::string* const names = names_.data();
  const std::size_t count = names_.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::string& name = names[k];
    const std::size_t size = name.size();
    // Among names of one length the first listed wins, so only a longer one can replace it.
    if (size < wordSize || (best != kNone && size <= bestSize) || name[0] != first) continue;
    if (size > wordSize) {
      if (IsNameChar(name[wordSize])) continue;  // a longer word, not this one
      if (size > rest.size() || (size < rest.size() && IsNameChar(rest[size]))) continue;
    }
    // rest starts with word, so one comparison covers the word and what follows it.
    if (!Same(name.data(), rest.data(), size)) continue;
    best = static_cast<std::uint32_t>(k);
    bestSize = size;
  }
  return best;
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

// Description text in messages. A description may hold a megabyte formula or node name, and
// a message about it can be logged on every read: messages carry only its beginning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace GenApi {
namespace impl {

// Characters of one description text that a message carries at most.
inline constexpr std::size_t kMaxQuotedCharacters = 256;

// The text itself when short enough, else its first kMaxQuotedCharacters bytes (never
// ending inside a UTF-8 sequence) and "...".
inline std::string ExcerptText(std::string_view text) {
  if (text.size() <= kMaxQuotedCharacters) return std::string(text);
  std::size_t cut = kMaxQuotedCharacters;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
       ++back)
    --cut;
  return std::string(text.substr(0, cut)) + "...";
}

// 'text' in apostrophes; a cut text is followed by its full length.
inline std::string QuoteText(std::string_view text) {
  std::string quoted = "'" + ExcerptText(text) + "'";
  if (text.size() > kMaxQuotedCharacters)
    quoted += " (" + std::to_string(text.size()) + " characters)";
  return quoted;
}

}  // namespace impl
}  // namespace GenApi

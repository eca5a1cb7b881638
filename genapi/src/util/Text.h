#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GenApi {
namespace impl {

// Inline: every element text of a description is trimmed, and most need nothing done.
inline bool IsTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
inline std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmedSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmedSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Integer literal as descriptions write it: decimal with optional sign, or 0x hexadecimal
// (up to 64 bits, read as two's complement). Surrounding white space is allowed.
std::optional<std::int64_t> ParseInt(std::string_view text);

// Floating-point literal, independent of the host's locale; also takes integer literals
// (including hexadecimal) and INF/NaN spellings.
std::optional<double> ParseFloat(std::string_view text);

// A chunk or event ID: 1 to 16 hexadecimal digits, "0x" optional, nothing around them.
std::optional<std::uint64_t> ParseHexId(std::string_view text);

// "Yes"/"No" (and "true"/"false", "1"/"0"), case-insensitive.
std::optional<bool> ParseYesNo(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);

// Shortest text that reads back as the same double.
std::string FormatFloat(double value);

// Saturating conversions: NaN gives 0, out-of-range values the nearest limit.
std::int64_t SaturatingRound(double value);
std::int64_t SaturatingTrunc(double value);

}  // namespace impl
}  // namespace GenApi

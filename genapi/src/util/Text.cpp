#include "util/Text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace GenApi {
namespace impl {

namespace {
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (base == 10 && !negative &&
      magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  if (base == 10 && negative &&
      magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1)
    return std::nullopt;
  // Two's complement reinterpretation, defined for every 64-bit pattern.
  std::uint64_t bits = negative ? (~magnitude + 1) : magnitude;
  return static_cast<std::int64_t>(bits);
}

std::optional<std::uint64_t> ParseHexId(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.remove_prefix(2);
  if (text.empty() || text.size() > 16) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseFloat(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    auto integer = ParseInt(text);
    if (!integer) return std::nullopt;
    return static_cast<double>(*integer);
  }
  if (body.front() == '.' || (body.front() >= '0' && body.front() <= '9') ||
      EqualsNoCase(body, "inf") || EqualsNoCase(body, "infinity") || EqualsNoCase(body, "nan")) {
    // from_chars rejects a leading '+'.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
      // Beyond double: a negative exponent underflows to zero, anything else overflows.
      bool negative = text.front() == '-';
      auto exponent = text.find_first_of("eE");
      bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() &&
                  text[exponent + 1] == '-';
      if (tiny) return negative ? -0.0 : 0.0;
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::optional<bool> ParseYesNo(std::string_view text) {
  text = Trim(text);
  if (EqualsNoCase(text, "yes") || EqualsNoCase(text, "true") || text == "1") return true;
  if (EqualsNoCase(text, "no") || EqualsNoCase(text, "false") || text == "0") return false;
  return std::nullopt;
}

std::string FormatFloat(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "nan";
  return std::string(buffer, end);
}

std::int64_t SaturatingTrunc(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::int64_t SaturatingRound(double value) {
  if (std::isnan(value)) return 0;
  return SaturatingTrunc(std::round(value));
}

}  // namespace impl
}  // namespace GenApi

/*
 * Turns numbers and string lists into the text the tool prints, and offers small string helpers.
 * The functions share no state and call each other only where EndsWithIgnoreCase lowers both sides
 * with ToLower.
 */
#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kdga {

std::string FormatDouble(double value) {
  char text[40];
  // Whole numbers as such: 1000000, not 1e+06.
  if (std::fabs(value) < 1e15 && value == std::floor(value)) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // Tries the fewest digits first: 0.1 is done at 6, 1.0/3 goes on to 16. A double survives 17
  // significant digits, so the last pass reads back too.
  for (int precision = 6; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

double RoundToDecimals(double value, int decimals) {
  // Dividing by an exact power of ten rounds once; multiplying by 0.1 would round twice.
  double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += separator;
    joined += part;
  }
  return joined;
}

bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix) {
  // The size test comes first, since the subtraction would wrap around for a suffix longer than
  // the text.
  return text.size() >= suffix.size() &&
         ToLower(text.substr(text.size() - suffix.size())) == ToLower(suffix);
}

std::string WrapList(const std::vector<std::string>& parts, std::size_t width,
                     const std::string& indent) {
  std::string text;
  std::string line = indent;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string item = parts[k] + (k + 1 < parts.size() ? "," : "");
    // The 1 counts the space before the item. A line holding only the indent is never broken, so
    // an item wider than `width` gets a line of its own.
    if (line.size() > indent.size() && line.size() + 1 + item.size() > width) {
      text += line + "\n";
      line = indent;
    }
    line += (line.size() > indent.size() ? " " : "") + item;
  }
  return text + line;
}

}  // namespace kdga

#pragma once

#include <string>
#include <vector>

namespace kdga {

// The shortest decimal text that reads back as exactly `value`.
std::string FormatDouble(double value);
// The double nearest to `value` rounded to that many decimals, so that it prints as such
// (16070.9, not 16070.900000000001).
double RoundToDecimals(double value, int decimals);
std::string ToLower(std::string text);
std::string Join(const std::vector<std::string>& parts, const std::string& separator);
// The parts joined by ", " into lines of at most `width` characters, each after `indent`.
std::string WrapList(const std::vector<std::string>& parts, std::size_t width,
                     const std::string& indent);
bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix);

}  // namespace kdga

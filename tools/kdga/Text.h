#pragma once

#include <string>
#include <vector>

namespace kdga {

// The shortest decimal text that reads back as exactly `value`.
std::string FormatDouble(double value);
std::string ToLower(std::string text);
std::string Join(const std::vector<std::string>& parts, const std::string& separator);
bool EndsWithIgnoreCase(const std::string& text, const std::string& suffix);

}  // namespace kdga

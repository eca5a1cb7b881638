#pragma once

#include <string>
#include <vector>

namespace GenICam {

// The engine's narrow, NUL-terminated text. It is a std::string, so it converts to and from
// std::string without a copy of rules; it also reads as const char* where C-style text is
// wanted. A null const char* makes the empty text.
class gcstring : public std::string {
 public:
  gcstring() = default;
  gcstring(const char* text) : std::string(text ? text : "") {}
  gcstring(const char* text, size_type length) : std::string(text ? text : "", text ? length : 0) {}
  gcstring(const std::string& text) : std::string(text) {}
  gcstring(std::string&& text) noexcept : std::string(std::move(text)) {}
  gcstring(size_type count, char c) : std::string(count, c) {}

  operator const char*() const noexcept { return c_str(); }
};

using gcstring_vector = std::vector<gcstring>;

}  // namespace GenICam

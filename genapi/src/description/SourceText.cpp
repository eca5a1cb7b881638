#include "description/SourceText.h"

#include <algorithm>
#include <cstring>

namespace GenApi {
namespace impl {

namespace {
// Where the XML starts: at its declaration when one appears before any other markup, else at
// the first '<'. Producers prepend banners such as "Model-1234 (169.254.1.2)".
std::size_t XmlStart(std::string_view text) {
  std::size_t first = text.find('<');
  if (first == std::string_view::npos) return 0;
  std::size_t declaration = text.find("<?xml");
  if (declaration != std::string_view::npos) {
    // A comment before the declaration is fine; an element before it is not ours to skip.
    std::string_view before = text.substr(0, declaration);
    bool elementBefore = false;
    for (std::size_t at = before.find('<'); at != std::string_view::npos;
         at = before.find('<', at + 1)) {
      char next = at + 1 < before.size() ? before[at + 1] : '\0';
      if (next != '!' && next != '?') {
        elementBefore = true;
        break;
      }
    }
    if (!elementBefore) return declaration;
  }
  return first;
}
}  // namespace

SourceText::SourceText(std::string_view original) {
  std::size_t nul = original.find('\0');
  if (nul != std::string_view::npos) original = original.substr(0, nul);
  std::size_t skip = 0;
  if (original.size() >= 3 && static_cast<unsigned char>(original[0]) == 0xEF &&
      static_cast<unsigned char>(original[1]) == 0xBB &&
      static_cast<unsigned char>(original[2]) == 0xBF)
    skip = 3;
  skip += XmlStart(original.substr(skip));
  original_ = original;
  skipped_ = skip;
  size_ = original.size() - skip;
  buffer_.reset(new char[size_ + 1]);  // filled right below: no zeroing first
  std::memcpy(buffer_.get(), original.data() + skip, size_);
  buffer_[size_] = '\0';
}

std::uint32_t SourceText::LineOf(std::ptrdiff_t offset) const noexcept {
  if (offset < 0) return 0;
  std::size_t end = std::min(skipped_ + static_cast<std::size_t>(offset), original_.size());
  return 1 +
         static_cast<std::uint32_t>(std::count(original_.begin(), original_.begin() + end, '\n'));
}

}  // namespace impl
}  // namespace GenApi

#include "description/SourceText.h"

#include <algorithm>
#include <cstring>

namespace GenApi {
namespace impl {

namespace {
// Where the XML starts: at its declaration when one appears before any other markup, else at
// the first '<'. Producers prepend banners such as "Model-1234 (169.254.1.2)".
// Only the markup up to the first element is looked at: a declaration after it is not ours
// to skip either, and a description without one is not searched to its end.
std::size_t XmlStart(std::string_view text) {
  std::size_t first = text.find('<');
  if (first == std::string_view::npos) return 0;
  constexpr std::string_view kDeclaration = "<?xml";
  for (std::size_t at = first; at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (text.compare(at, kDeclaration.size(), kDeclaration) == 0) return at;
    // A comment or processing instruction before the declaration is fine; an element is not.
    char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (next != '!' && next != '?') break;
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
  if (restored_) {
    const char* text = buffer_.get();
    std::size_t end = std::min(static_cast<std::size_t>(offset), size_);
    return 1 + skippedLines_ + static_cast<std::uint32_t>(std::count(text, text + end, '\n'));
  }
  std::size_t end = std::min(skipped_ + static_cast<std::size_t>(offset), original_.size());
  return 1 +
         static_cast<std::uint32_t>(std::count(original_.begin(), original_.begin() + end, '\n'));
}

std::string_view SourceText::Keep(std::string_view parsed) const {
  if (parsed.empty() || restored_) return parsed;
  const char* base = buffer_.get();
  if (parsed.data() < base || parsed.data() + parsed.size() > base + size_) return parsed;
  const char* written = original_.data() + skipped_ + (parsed.data() - base);
  if (std::memcmp(written, parsed.data(), parsed.size()) == 0) return parsed;
  return Intern(parsed);
}

void SourceText::Restore() noexcept {
  if (restored_) return;
  std::memcpy(buffer_.get(), original_.data() + skipped_, size_);
  skippedLines_ =
      static_cast<std::uint32_t>(std::count(original_.begin(), original_.begin() + skipped_, '\n'));
  original_ = {};
  restored_ = true;
}

std::string_view SourceText::Intern(std::initializer_list<std::string_view> parts) const {
  constexpr std::size_t kBlock = 4096;
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  if (size > poolLeft_) {
    std::size_t block = std::max(kBlock, size);
    pool_.emplace_back(new char[block]);
    poolNext_ = pool_.back().get();
    poolLeft_ = block;
  }
  char* at = poolNext_;
  for (std::string_view part : parts) {
    std::memcpy(poolNext_, part.data(), part.size());
    poolNext_ += part.size();
  }
  poolLeft_ -= size;
  return std::string_view(at, size);
}

std::string_view SourceText::Written(std::size_t begin, std::size_t end) const noexcept {
  begin = std::min(begin, size_);
  end = std::min(std::max(end, begin), size_);
  return std::string_view(buffer_.get() + begin, end - begin);
}

}  // namespace impl
}  // namespace GenApi

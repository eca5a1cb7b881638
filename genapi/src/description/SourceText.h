#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace GenApi {
namespace impl {

// The description as the parser sees it: the caller's text cut at the first NUL byte, with a
// byte-order mark and any text before the XML itself (a device banner, say) skipped. It owns
// the copy that the parser rewrites in place. While the map is built, line numbers are
// counted in the caller's text, which must outlive that. Once it is built, Restore() copies
// the caller's text over the parser's rewrites: the copy then holds the description as
// written for the map's lifetime (line numbers, node properties parsed again when asked
// for) and no parsed document needs to be kept.
class SourceText {
 public:
  explicit SourceText(std::string_view original);

  char* Data() noexcept { return buffer_.get(); }
  std::size_t Size() const noexcept { return size_; }
  // Line (1-based) of an offset into Data().
  std::uint32_t LineOf(std::ptrdiff_t offset) const noexcept;

  // A view of the same characters that stays right after Restore(): a text that the parser
  // left as written is returned as it is, one that it rewrote (entities, line ends) is copied
  // into the pool. Views from elsewhere are returned as they are.
  std::string_view Keep(std::string_view parsed) const;
  // The description as written again; Keep and the caller's text are not needed after it.
  void Restore() noexcept;

  // A copy of text (of its parts in turn) in the pool, as long as the map lives.
  std::string_view Intern(std::string_view text) const { return Intern({text}); }
  std::string_view Intern(std::initializer_list<std::string_view> parts) const;

  // The text from an offset into Data() to another (clamped to the end), after Restore().
  std::string_view Written(std::size_t begin, std::size_t end) const noexcept;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::string_view original_;  // the caller's text, until Restore()
  std::size_t skipped_ = 0;    // bytes of the original before Data()
  std::uint32_t skippedLines_ = 0;
  bool restored_ = false;
  // Texts the parser rewrote, in blocks that never move.
  mutable std::vector<std::unique_ptr<char[]>> pool_;
  mutable char* poolNext_ = nullptr;
  mutable std::size_t poolLeft_ = 0;
};

}  // namespace impl
}  // namespace GenApi

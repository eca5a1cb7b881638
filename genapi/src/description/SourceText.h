#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace GenApi {
namespace impl {

// The description as the parser sees it: the caller's text cut at the first NUL byte, with a
// byte-order mark and any text before the XML itself (a device banner, say) skipped. It owns
// the mutable copy that the parser works in, and maps offsets back to line numbers of the
// caller's text. The caller's text must outlive the load (line numbers are counted in it,
// lazily, because the parser rewrites white space in its own copy).
class SourceText {
 public:
  explicit SourceText(std::string_view original);

  char* Data() noexcept { return buffer_.get(); }
  std::size_t Size() const noexcept { return size_; }
  // Line (1-based) of an offset into Data().
  std::uint32_t LineOf(std::ptrdiff_t offset) const noexcept;

 private:
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::string_view original_;
  std::size_t skipped_ = 0;  // bytes of the original before Data()
};

}  // namespace impl
}  // namespace GenApi

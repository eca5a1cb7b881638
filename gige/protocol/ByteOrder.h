// Big-endian reads and writes over a byte range whose every access is bounds-checked: a read
// past the end marks the reader failed and yields zero, so a decoder checks once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kdgige::protocol {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t U8() { return Take(1) ? data_[pos_ - 1] : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Big(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Big(4)); }
  std::uint64_t U64() { return Big(8); }
  void Skip(std::size_t n) { Take(n); }
  // A fixed-width text field: up to its first NUL.
  std::string Text(std::size_t width) {
    if (!Take(width)) return {};
    const char* begin = reinterpret_cast<const char*>(data_ + pos_ - width);
    return std::string(begin, strnlen(begin, width));
  }
  const std::uint8_t* Here() const { return data_ + pos_; }
  std::size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
  std::size_t Position() const { return pos_; }
  bool Ok() const { return ok_; }

 private:
  bool Take(std::size_t n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  std::uint64_t Big(std::size_t n) {
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = pos_ - n; i < pos_; ++i) v = (v << 8) | data_[i];
    return v;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

class ByteWriter {
 public:
  explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) { Big(v, 2); }
  void U32(std::uint32_t v) { Big(v, 4); }
  void U64(std::uint64_t v) { Big(v, 8); }
  void Zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  void Bytes(const std::uint8_t* data, std::size_t n) { out_.insert(out_.end(), data, data + n); }
  // A fixed-width text field, NUL-padded; a text that fills it whole needs no NUL.
  void Text(const std::string& text, std::size_t width) {
    const std::size_t n = text.size() < width ? text.size() : width;
    out_.insert(out_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    Zeros(width - n);
  }
  // Overwrites a 16-bit field already written (a length known only at the end).
  void PatchU16(std::size_t at, std::uint16_t v) {
    out_[at] = static_cast<std::uint8_t>(v >> 8);
    out_[at + 1] = static_cast<std::uint8_t>(v);
  }
  std::size_t Size() const { return out_.size(); }

 private:
  void Big(std::uint64_t v, std::size_t n) {
    for (std::size_t i = n; i-- > 0;) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t>& out_;
};

}  // namespace kdgige::protocol

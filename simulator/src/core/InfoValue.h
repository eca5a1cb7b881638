// One answer to a GenTL info query, and the one routine that writes it out with the GenTL size
// and type conventions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <GenTL/GenTL.h>

namespace kdsim {

class InfoValue {
 public:
  InfoValue() = default;

  static InfoValue String(std::string text) {
    InfoValue v;
    v.type_ = GenTL::INFO_DATATYPE_STRING;
    v.text_ = std::move(text);
    v.text_.push_back('\0');
    v.isText_ = true;
    return v;
  }
  static InfoValue Bytes(GenTL::INFO_DATATYPE type, const void* data, std::size_t size) {
    InfoValue v;
    v.type_ = type;
    v.text_.assign(static_cast<const char*>(data), size);
    v.isText_ = true;
    return v;
  }
  template <typename T>
  static InfoValue Number(GenTL::INFO_DATATYPE type, T value) {
    static_assert(sizeof(T) <= sizeof(bytes_));
    InfoValue v;
    v.type_ = type;
    std::memcpy(v.bytes_, &value, sizeof(T));
    v.size_ = sizeof(T);
    return v;
  }
  static InfoValue Size(std::size_t n) { return Number(GenTL::INFO_DATATYPE_SIZET, n); }
  static InfoValue UInt64(std::uint64_t n) { return Number(GenTL::INFO_DATATYPE_UINT64, n); }
  static InfoValue UInt32(std::uint32_t n) { return Number(GenTL::INFO_DATATYPE_UINT32, n); }
  static InfoValue Int32(std::int32_t n) { return Number(GenTL::INFO_DATATYPE_INT32, n); }
  static InfoValue Bool(bool b) {
    return Number(GenTL::INFO_DATATYPE_BOOL8, static_cast<GenTL::bool8_t>(b ? 1 : 0));
  }
  static InfoValue Pointer(const void* p) { return Number(GenTL::INFO_DATATYPE_PTR, p); }

  GenTL::INFO_DATATYPE Type() const { return type_; }
  const void* Data() const { return isText_ ? static_cast<const void*>(text_.data()) : bytes_; }
  std::size_t Size() const { return isText_ ? text_.size() : size_; }

 private:
  GenTL::INFO_DATATYPE type_ = GenTL::INFO_DATATYPE_UNKNOWN;
  unsigned char bytes_[8] = {};
  std::size_t size_ = 0;
  std::string text_;
  bool isText_ = false;
};

// Where an info query wants its answer. The type output may be null.
struct InfoOut {
  GenTL::INFO_DATATYPE* type;
  void* buffer;
  std::size_t* size;
};

// Null size: GC_ERR_INVALID_PARAMETER. Null buffer: the size is written (size query). A buffer
// smaller than the value: GC_ERR_BUFFER_TOO_SMALL with the needed size written. The type output
// is written whenever it is given and the size is valid.
GenTL::GC_ERROR Answer(const InfoValue& value, const InfoOut& out);

}  // namespace kdsim

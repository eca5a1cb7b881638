// One answer to a GenTL info query, and the one routine that writes it with the GenTL size and
// type conventions (null size: invalid parameter; null buffer: the size; short buffer: too
// small with the needed size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include <GenTL/GenTL.h>

namespace kdgige {

struct Info {
  GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
  std::string bytes;

  static Info Text(const std::string& text) { return {GenTL::INFO_DATATYPE_STRING, text + '\0'}; }
  template <typename T>
  static Info Number(GenTL::INFO_DATATYPE type, T value) {
    Info info{type, std::string(sizeof(T), '\0')};
    std::memcpy(info.bytes.data(), &value, sizeof(T));
    return info;
  }
  static Info Size(std::size_t v) { return Number(GenTL::INFO_DATATYPE_SIZET, v); }
  static Info U64(std::uint64_t v) { return Number(GenTL::INFO_DATATYPE_UINT64, v); }
  static Info U32(std::uint32_t v) { return Number(GenTL::INFO_DATATYPE_UINT32, v); }
  static Info I32(std::int32_t v) { return Number(GenTL::INFO_DATATYPE_INT32, v); }
  static Info Bool(bool v) { return Number(GenTL::INFO_DATATYPE_BOOL8, GenTL::bool8_t(v ? 1 : 0)); }
  static Info Pointer(const void* v) { return Number(GenTL::INFO_DATATYPE_PTR, v); }
};

GenTL::GC_ERROR Answer(const std::optional<Info>& info, GenTL::INFO_DATATYPE* type, void* buffer,
                       std::size_t* size);

// An ID or text list entry: the text with its NUL, the GenTL way.
GenTL::GC_ERROR AnswerText(const std::string& text, char* buffer, std::size_t* size);

}  // namespace kdgige

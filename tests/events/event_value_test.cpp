// Decoding of event ID and value bytes by info type.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "events/EventValue.h"

namespace {

using KdGenericDeviceAccess::EventValue;
namespace detail = KdGenericDeviceAccess::detail;
using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes BytesOf(T value) {
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

struct DecodeCase {
  const char* what;
  Bytes bytes;
  GenTL::INFO_DATATYPE type;
  EventValue expected;
};

TEST(ConvertInfoBytes, DecodesByInfoType) {
  const DecodeCase cases[] = {
      {"text with its NUL",
       {0x41, 0x42, 0x00},
       GenTL::INFO_DATATYPE_STRING,
       std::string("41-42-00")},
      {"text bytes in uppercase hex",
       {0x0A, 0xFF},
       GenTL::INFO_DATATYPE_STRING,
       std::string("0A-FF")},
      {"empty text", {}, GenTL::INFO_DATATYPE_STRING, std::string()},
      {"int16", BytesOf<std::int16_t>(-2), GenTL::INFO_DATATYPE_INT16, std::int16_t{-2}},
      {"int16 from the first 2 of more bytes",
       {0x01, 0x02, 0x03},
       GenTL::INFO_DATATYPE_INT16,
       std::int16_t{0x0201}},
      {"int32", BytesOf<std::int32_t>(-123456), GenTL::INFO_DATATYPE_INT32, std::int32_t{-123456}},
      {"int64 keeps the low 32 bits", BytesOf<std::int64_t>((std::int64_t{1} << 32) + 5),
       GenTL::INFO_DATATYPE_INT64, std::int32_t{5}},
      {"int64 -1", BytesOf<std::int64_t>(-1), GenTL::INFO_DATATYPE_INT64, std::int32_t{-1}},
      {"int64 low half with the top bit", BytesOf<std::int64_t>(0x80000000LL),
       GenTL::INFO_DATATYPE_INT64, std::int32_t{INT32_MIN}},
      {"uint32 is not decoded", BytesOf<std::uint32_t>(7), GenTL::INFO_DATATYPE_UINT32, {}},
      {"float64 is not decoded", BytesOf<double>(1.5), GenTL::INFO_DATATYPE_FLOAT64, {}},
      {"unknown type", {1, 2, 3, 4}, 1000, {}},
      {"int16 too short", {0x01}, GenTL::INFO_DATATYPE_INT16, {}},
      {"int32 too short", {1, 2, 3}, GenTL::INFO_DATATYPE_INT32, {}},
      {"int64 too short", {1, 2, 3, 4, 5, 6, 7}, GenTL::INFO_DATATYPE_INT64, {}},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(detail::ConvertInfoBytes(&c.bytes, c.type), c.expected) << c.what;
  }
}

TEST(ConvertInfoBytes, NoBytesGiveNone) {
  for (GenTL::INFO_DATATYPE type : {GenTL::INFO_DATATYPE_STRING, GenTL::INFO_DATATYPE_INT32}) {
    EXPECT_EQ(detail::ConvertInfoBytes(nullptr, type), EventValue{});
  }
}

}  // namespace

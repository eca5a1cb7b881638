#include "events/EventValue.h"

#include <cstring>
#include <string>

namespace KdGenericDeviceAccess::detail {

namespace {

template <typename Stored>
bool ReadFront(const std::vector<std::uint8_t>& bytes, Stored& value) {
  if (bytes.size() < sizeof(Stored)) return false;
  std::memcpy(&value, bytes.data(), sizeof(Stored));
  return true;
}

std::string HexPairs(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text.push_back('-');
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 0x0F]);
  }
  return text;
}

}  // namespace

EventValue ConvertInfoBytes(const std::vector<std::uint8_t>* bytes, GenTL::INFO_DATATYPE type) {
  if (!bytes) return {};
  switch (type) {
    case GenTL::INFO_DATATYPE_STRING:
      return HexPairs(*bytes);
    case GenTL::INFO_DATATYPE_INT16: {
      std::int16_t value = 0;
      if (ReadFront(*bytes, value)) return value;
      return {};
    }
    case GenTL::INFO_DATATYPE_INT32: {
      std::int32_t value = 0;
      if (ReadFront(*bytes, value)) return value;
      return {};
    }
    case GenTL::INFO_DATATYPE_INT64: {
      std::int64_t value = 0;
      if (ReadFront(*bytes, value)) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
      }
      return {};
    }
    default:
      return {};
  }
}

}  // namespace KdGenericDeviceAccess::detail

#pragma once

#include <cstddef>
#include <cstdint>

#include "GenApi/Types.h"

namespace GenApi {
namespace impl {

// Register bytes to and from an unsigned number of up to 8 bytes.
inline std::uint64_t LoadUnsigned(const std::uint8_t* bytes, std::size_t length, EEndianess order) {
  std::uint64_t value = 0;
  if (order == BigEndian) {
    for (std::size_t i = 0; i < length; ++i) value = (value << 8) | bytes[i];
  } else {
    for (std::size_t i = length; i-- > 0;) value = (value << 8) | bytes[i];
  }
  return value;
}

inline void StoreUnsigned(std::uint64_t value, std::uint8_t* bytes, std::size_t length,
                          EEndianess order) {
  if (order == BigEndian) {
    for (std::size_t i = length; i-- > 0;) {
      bytes[i] = static_cast<std::uint8_t>(value);
      value >>= 8;
    }
  } else {
    for (std::size_t i = 0; i < length; ++i) {
      bytes[i] = static_cast<std::uint8_t>(value);
      value >>= 8;
    }
  }
}

// All-ones in the low `width` bits; width 64 is every bit (no shift by 64).
inline std::uint64_t LowMask(unsigned width) {
  return width >= 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1);
}

// Sign-extends the low `width` bits.
inline std::int64_t SignExtend(std::uint64_t value, unsigned width) {
  if (width >= 64) return static_cast<std::int64_t>(value);
  std::uint64_t sign = std::uint64_t{1} << (width - 1);
  value &= LowMask(width);
  return static_cast<std::int64_t>((value ^ sign) - sign);
}

}  // namespace impl
}  // namespace GenApi

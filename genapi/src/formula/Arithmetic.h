// Integer and conversion routines with a defined result for every input: wrapping
// two's-complement overflow, saturating float-to-int conversion, bounded shifts.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace GenApi {
namespace formula {
namespace detail {

inline std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapNeg(std::int64_t a) {
  return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a));
}
inline std::int64_t WrapAbs(std::int64_t a) {
  return a < 0 ? WrapNeg(a) : a;
}

// Callers have ruled out b == 0.
inline std::int64_t SafeDiv(std::int64_t a, std::int64_t b) {
  return b == -1 ? WrapNeg(a) : a / b;
}
inline std::int64_t SafeMod(std::int64_t a, std::int64_t b) {
  return b == -1 ? 0 : a % b;
}

// Shift counts are taken modulo 64, as the hardware does and descriptions rely on (masks
// written as (1 << N) - 1 for N up to 64); a negative count shifts the other way.
inline unsigned ShiftCount(std::int64_t n) {
  std::uint64_t magnitude =
      n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  return static_cast<unsigned>(magnitude & 63);
}
inline std::int64_t ShiftLeftRaw(std::int64_t a, unsigned n) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << n);
}
// Arithmetic (sign-filling) shift.
inline std::int64_t ShiftRightRaw(std::int64_t a, unsigned n) {
  return a < 0 ? ~(~a >> n) : a >> n;
}
inline std::int64_t ShiftLeftBy(std::int64_t a, std::int64_t n) {
  return n < 0 ? ShiftRightRaw(a, ShiftCount(n)) : ShiftLeftRaw(a, ShiftCount(n));
}
inline std::int64_t ShiftRightBy(std::int64_t a, std::int64_t n) {
  return n < 0 ? ShiftLeftRaw(a, ShiftCount(n)) : ShiftRightRaw(a, ShiftCount(n));
}

inline std::int64_t FloatToInt(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (v >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (v <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

inline std::int64_t Sign(std::int64_t v) {
  return (v > 0) - (v < 0);
}
inline double Sign(double v) {
  return static_cast<double>((v > 0) - (v < 0));
}

}  // namespace detail
}  // namespace formula
}  // namespace GenApi

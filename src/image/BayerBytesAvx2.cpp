#include "image/BayerBytesAvx2.h"

#if KDGA_WIDE_KERNELS

#include <immintrin.h>

#include <array>

namespace KdGenericDeviceAccess::detail {
namespace {

using Shuffle = std::array<std::uint8_t, 16>;

// Interleaving three planes of 16 pixels into 48 RGB bytes. Output byte b of part j (bytes
// 16 j + b) is channel (j + b) % 3 of pixel (16 j + b) / 3, so for each channel one shuffle
// puts every pixel where the one part that needs it takes it (position b in part
// j = (channel - b) mod 3), and each part is then two byte selections among the three.
constexpr Shuffle PlaceIndices(int channel) {
  Shuffle indices{};
  for (int b = 0; b < 16; ++b) {
    const int part = ((channel - b) % 3 + 3) % 3;
    indices[b] = static_cast<std::uint8_t>((16 * part + b) / 3);
  }
  return indices;
}
constexpr Shuffle kPlace[3] = {PlaceIndices(0), PlaceIndices(1), PlaceIndices(2)};

// All ones where part j takes channel `channel`.
constexpr Shuffle TakeMask(int part, int channel) {
  Shuffle mask{};
  for (int b = 0; b < 16; ++b) mask[b] = (part + b) % 3 == channel ? 0xFF : 0;
  return mask;
}
constexpr Shuffle kTake[3][2] = {
    {TakeMask(0, 1), TakeMask(0, 2)},
    {TakeMask(1, 1), TakeMask(1, 2)},
    {TakeMask(2, 1), TakeMask(2, 2)},
};

// All ones on the green (off this line's colour) columns of 32 pixels, by phase.
struct GreenColumns {
  std::uint8_t mask[2][32];
  constexpr GreenColumns() : mask{} {
    for (int phase = 0; phase < 2; ++phase)
      for (int i = 0; i < 32; ++i) mask[phase][i] = (i + phase) % 2 ? 0xFF : 0;
  }
};
constexpr GreenColumns kGreenColumns{};

KDGA_WIDE_TARGET inline __m256i Load(const std::uint8_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

KDGA_WIDE_TARGET inline __m256i Both(const Shuffle& indices) noexcept {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&indices)));
}

// (a + b + c + d + 2) >> 2 exactly, from the rounded means of the pairs: their mean rounds up
// once too often when a pair's sum was odd and the two means' sum is odd.
KDGA_WIDE_TARGET inline __m256i MeanOfFour(__m256i a, __m256i b, __m256i c, __m256i d,
                                           __m256i meanAB, __m256i meanCD) noexcept {
  const __m256i one = _mm256_set1_epi8(1);
  const __m256i odd = _mm256_and_si256(
      _mm256_and_si256(_mm256_or_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d)),
                       _mm256_xor_si256(meanAB, meanCD)),
      one);
  return _mm256_sub_epi8(_mm256_avg_epu8(meanAB, meanCD), odd);
}

struct Interleave {
  __m256i place[3];
  __m256i take[3][2];
};

// 32 pixels at column x + 1 on: the three planes' means, selected by column, as RGB8.
KDGA_WIDE_TARGET inline void Step(const std::uint8_t* up, const std::uint8_t* mid,
                                  const std::uint8_t* down, std::size_t x, __m256i green,
                                  bool redLine, const Interleave& interleave,
                                  std::uint8_t* out) noexcept {
  const __m256i left = Load(mid + x), self = Load(mid + x + 1), right = Load(mid + x + 2);
  const __m256i above = Load(up + x + 1), below = Load(down + x + 1);
  const __m256i upLeft = Load(up + x), upRight = Load(up + x + 2);
  const __m256i downLeft = Load(down + x), downRight = Load(down + x + 2);
  const __m256i across = _mm256_avg_epu8(left, right);
  const __m256i vertical = _mm256_avg_epu8(above, below);
  const __m256i cross = MeanOfFour(left, right, above, below, across, vertical);
  const __m256i diagonal =
      MeanOfFour(upLeft, upRight, downLeft, downRight, _mm256_avg_epu8(upLeft, upRight),
                 _mm256_avg_epu8(downLeft, downRight));
  const __m256i own = _mm256_blendv_epi8(self, across, green);
  const __m256i greens = _mm256_blendv_epi8(cross, self, green);
  const __m256i other = _mm256_blendv_epi8(diagonal, vertical, green);
  // Lane by lane: 16 pixels each into 48 bytes, then the halves put in order.
  const __m256i red = _mm256_shuffle_epi8(redLine ? own : other, interleave.place[0]);
  const __m256i middle = _mm256_shuffle_epi8(greens, interleave.place[1]);
  const __m256i blue = _mm256_shuffle_epi8(redLine ? other : own, interleave.place[2]);
  const __m256i part0 = _mm256_blendv_epi8(_mm256_blendv_epi8(red, middle, interleave.take[0][0]),
                                           blue, interleave.take[0][1]);
  const __m256i part1 = _mm256_blendv_epi8(_mm256_blendv_epi8(red, middle, interleave.take[1][0]),
                                           blue, interleave.take[1][1]);
  const __m256i part2 = _mm256_blendv_epi8(_mm256_blendv_epi8(red, middle, interleave.take[2][0]),
                                           blue, interleave.take[2][1]);
  auto* const target = reinterpret_cast<__m256i*>(out + 3 * x);
  _mm256_storeu_si256(target, _mm256_permute2x128_si256(part0, part1, 0x20));
  _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(part2, part0, 0x30));
  _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(part1, part2, 0x31));
}

}  // namespace

KDGA_WIDE_TARGET std::size_t DemosaicBytesAvx2(const std::uint8_t* up, const std::uint8_t* mid,
                                               const std::uint8_t* down, std::size_t count,
                                               unsigned phase, bool redLine,
                                               std::uint8_t* out) noexcept {
  if (count < 32) return 0;
  Interleave interleave;
  for (int channel = 0; channel < 3; ++channel) interleave.place[channel] = Both(kPlace[channel]);
  for (int part = 0; part < 3; ++part)
    for (int k = 0; k < 2; ++k) interleave.take[part][k] = Both(kTake[part][k]);
  // Each step reads columns x to x + 33 of the three lines: 32 pixels and their neighbours.
  const __m256i green = Load(kGreenColumns.mask[phase & 1]);
  std::size_t x = 0;
  for (; x + 32 <= count; x += 32) Step(up, mid, down, x, green, redLine, interleave, out);
  // The rest as one more step ending at the last pixel, over pixels already written: each
  // pixel's bytes depend on its neighbours alone, so they are written again unchanged.
  if (x < count) {
    x = count - 32;
    Step(up, mid, down, x, Load(kGreenColumns.mask[(phase + x) & 1]), redLine, interleave, out);
  }
  return count;
}

}  // namespace KdGenericDeviceAccess::detail

#endif

// The test pattern written from one precomputed ramp: row y of frame f is the ramp from pixel
// (y + f) modulo the pattern's period, so a frame costs one row copy per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdsim {

// Gain on the filled image: each sample of Mono8, Mono16, RGB8 and BayerRG8 times
// 10^(gainDb / 20), rounded and saturating; the frame ID in the first 8 bytes stays. Nothing
// changes at 0 dB or for other formats.
void ApplyGain(std::uint8_t* data, std::size_t size, std::uint32_t pixelFormat, double gainDb);

class PatternFill {
 public:
  // The same bytes as kdsim::FillPattern; nothing is written for an invalid geometry.
  void Fill(std::uint8_t* out, std::size_t size, std::uint64_t frameId, std::uint32_t width,
            std::uint32_t height, std::uint32_t pixelFormat);

 private:
  std::vector<std::uint8_t> ramp_;
  std::uint32_t width_ = 0;
  std::uint32_t pixelFormat_ = 0;
};

}  // namespace kdsim

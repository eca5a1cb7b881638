// Frames wider than the converter's working runs, every pixel against a per-pixel reference:
// the vectorised loops split lines into runs and keep the column phase across them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ImagePacking.h"
#include "KdGenericDeviceAccess/ImageConverter.h"
#include "KdGenericDeviceAccess/PixelFormat.h"

namespace {

using kdga_test::Bytes;
using KdGenericDeviceAccess::CImageConverter;
using KdGenericDeviceAccess::CImageSource;
using KdGenericDeviceAccess::CImageTarget;
using KdGenericDeviceAccess::CPixelFormat;

// Compares CImageConverter with results worked out here in plain scalar code. RandomSamples
// supplies the pixel values, MakeFrame packs them and describes the buffer as a source, and the
// same samples then go through ReferenceDemosaic for Bayer or simple shifts for grey. Generator,
// packer and reference must be given the same bit depth, and the sample count must be width times
// kHeight.
constexpr std::size_t kWidth = 517, kHeight = 5;  // odd, and more than two runs of a line

std::vector<std::uint32_t> RandomSamples(unsigned bits, std::size_t count) {
  std::vector<std::uint32_t> samples(count);
  // A fixed seed makes each run and each failure repeatable. It must not be zero, because the xor
  // and shift steps below would then yield zero for ever.
  std::uint32_t state = 2463534242u;
  for (auto& sample : samples) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    sample = state & ((1u << bits) - 1);
  }
  return samples;
}

// `source.data` points into `bytes`, so the frame has to outlive every use of its source. Moving
// the frame keeps the vector's buffer, but a copy's source would still point at the original.
struct Frame {
  Bytes bytes;
  CImageSource source;
};

Frame MakeFrame(const char* format, unsigned bits, const std::vector<std::uint32_t>& samples,
                std::size_t width = kWidth) {
  const auto* info = CPixelFormat::FindByName(format);
  Frame frame{kdga_test::Pack(*info, bits, samples, width), {}};
  frame.source.data = frame.bytes.data();
  frame.source.size = frame.bytes.size();
  frame.source.width = width;
  frame.source.height = kHeight;
  frame.source.pixelFormat = info->value;
  return frame;
}

// Bilinear demosaic one pixel at a time, mirrored at the border; red at (redX, redY).
Bytes ReferenceDemosaic(const std::vector<std::uint32_t>& s, unsigned bits, int redX, int redY,
                        std::size_t width = kWidth) {
  const int w = static_cast<int>(width), h = kHeight;
  const auto at = [&](int x, int y) {
    // Mirrors around the edge pixel instead of repeating it: -1 becomes 1 and, at width 517, 517
    // becomes 515. The column keeps its parity and therefore its colour. Needs at least two
    // columns, and the next line does the same for rows.
    x = x < 0 ? 1 : x >= w ? w - 2 : x;
    y = y < 0 ? 1 : y >= h ? h - 2 : y;
    return s[static_cast<std::size_t>(y) * w + x];
  };
  Bytes rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t self = at(x, y);
      const std::uint32_t across = (at(x - 1, y) + at(x + 1, y) + 1) >> 1;
      const std::uint32_t vertical = (at(x, y - 1) + at(x, y + 1) + 1) >> 1;
      // One rounding over all four samples, not the mean of `across` and `vertical`. With 0 and 1
      // beside and 0 and 0 above and below, this gives 3 >> 2 = 0, while averaging the two rounded
      // means would give 1.
      const std::uint32_t cross =
          (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) >> 2;
      const std::uint32_t diagonal =
          (at(x - 1, y - 1) + at(x + 1, y - 1) + at(x - 1, y + 1) + at(x + 1, y + 1) + 2) >> 2;
      const bool redLine = y % 2 == redY, redColumn = x % 2 == redX;
      std::uint32_t r, g, b;
      if (redLine && redColumn) {
        r = self, g = cross, b = diagonal;
      } else if (!redLine && !redColumn) {
        r = diagonal, g = cross, b = self;
      } else if (redLine) {
        // Green on a red line has its red neighbours left and right and its blue ones above and
        // below; on a blue line the two swap.
        r = across, g = self, b = vertical;
      } else {
        r = vertical, g = self, b = across;
      }
      // Means are taken at full depth and only then cut to 8 bits. For 10-bit samples 1 and 4 the
      // mean is 3, which becomes 0; cutting first would average 0 and 1 to 1.
      for (std::uint32_t v : {r, g, b}) rgb.push_back(static_cast<std::uint8_t>(v >> (bits - 8)));
    }
  }
  return rgb;
}

TEST(WideFrames, BayerEveryPhaseAndDepthMatchesThePerPixelReference) {
  struct Case {
    const char* format;
    unsigned bits;
    int redX, redY;
  } cases[] = {{"BayerRG8", 8, 0, 0},   {"BayerGR8", 8, 1, 0},   {"BayerGB8", 8, 0, 1},
               {"BayerBG8", 8, 1, 1},   {"BayerGR10", 10, 1, 0}, {"BayerBG12p", 12, 1, 1},
               {"BayerRG12", 12, 0, 0}, {"BayerGB16", 16, 0, 1}, {"BayerRG10p", 10, 0, 0}};
  for (const auto& c : cases) {
    const auto samples = RandomSamples(c.bits, kWidth * kHeight);
    const Frame frame = MakeFrame(c.format, c.bits, samples);
    const auto converted = CImageConverter::Convert(frame.source, CImageTarget::RGB8);
    ASSERT_TRUE(converted) << c.format;
    EXPECT_EQ(*converted, ReferenceDemosaic(samples, c.bits, c.redX, c.redY)) << c.format;
  }
}

// 8-bit lines run 32 pixels at a time on wide units, the last step overlapping the one
// before: every width around those steps, in every phase.
TEST(WideFrames, EightBitBayerOfEveryWidthAroundTheSteps) {
  const struct {
    const char* format;
    int redX, redY;
  } phases[] = {{"BayerRG8", 0, 0}, {"BayerGR8", 1, 0}, {"BayerGB8", 0, 1}, {"BayerBG8", 1, 1}};
  // Two is the narrowest width the mirroring allows, and widths below 32 cannot fill a single
  // step.
  for (std::size_t width : {2, 3, 4, 31, 33, 34, 35, 36, 37, 65, 66, 67, 68, 69, 99, 130}) {
    const auto samples = RandomSamples(8, width * kHeight);
    for (const auto& phase : phases) {
      const Frame frame = MakeFrame(phase.format, 8, samples, width);
      const auto converted = CImageConverter::Convert(frame.source, CImageTarget::RGB8);
      ASSERT_TRUE(converted) << phase.format << " " << width;
      EXPECT_EQ(*converted, ReferenceDemosaic(samples, 8, phase.redX, phase.redY, width))
          << phase.format << " " << width;
    }
  }
}

TEST(WideFrames, PackedGreyUnpacksEverySample) {
  struct Case {
    const char* format;
    unsigned bits;
  } cases[] = {{"Mono12p", 12}, {"Mono10p", 10}};
  for (const auto& c : cases) {
    const auto samples = RandomSamples(c.bits, kWidth * kHeight);
    const Frame frame = MakeFrame(c.format, c.bits, samples);
    Bytes mono16, mono8;
    for (std::uint32_t sample : samples) {
      // Samples are aligned to the top of the 16-bit word and stored low byte first: 12-bit 0xABC
      // becomes 0xABC0, bytes C0 AB. The 8-bit form below drops the low bits without rounding,
      // giving 0xAB.
      const std::uint32_t top = sample << (16 - c.bits);
      mono16.push_back(static_cast<std::uint8_t>(top));
      mono16.push_back(static_cast<std::uint8_t>(top >> 8));
      mono8.push_back(static_cast<std::uint8_t>(sample >> (c.bits - 8)));
    }
    // An empty optional never equals a vector, so a refused conversion fails here without a
    // separate check.
    EXPECT_EQ(CImageConverter::Convert(frame.source, CImageTarget::MONO16), mono16) << c.format;
    EXPECT_EQ(CImageConverter::Convert(frame.source, CImageTarget::MONO8), mono8) << c.format;
  }
}

}  // namespace

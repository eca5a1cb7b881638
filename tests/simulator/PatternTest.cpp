// The documented test pattern, byte for byte, and CheckPattern's refusals.
#include <gtest/gtest.h>

#include <vector>

#include "KdSimPattern.h"
#include "KdSimRegisters.h"

namespace {

std::vector<unsigned char> Pattern(std::uint64_t frameId, std::uint32_t w, std::uint32_t h,
                                   std::uint32_t pf) {
  std::vector<unsigned char> image(kdsim::ImageSize(w, h, pf));
  EXPECT_TRUE(kdsim::FillPattern(image.data(), image.size(), frameId, w, h, pf));
  return image;
}

TEST(PatternTest, BytesAreTheDocumentedOnes) {
  // 5x2 Mono8, frame 0x102: the 8-byte frame ID stamp spans into row 1, then g = x + y + id.
  EXPECT_EQ(Pattern(0x102, 5, 2, KDSIM_PIXEL_MONO8),
            (std::vector<unsigned char>{0x02, 0x01, 0, 0, 0, 0, 0, 0, 0x06, 0x07}));
  struct Case {
    std::uint32_t pf, w, x, y;
    std::uint64_t frameId;
    std::vector<unsigned char> pixel;
  };
  const Case cases[] = {
      {KDSIM_PIXEL_MONO8, 16, 3, 2, 300, {(3 + 2 + 300) & 0xFF}},
      {KDSIM_PIXEL_MONO16, 8, 2, 1, 0x1FF, {0x02, 0x02}},
      {KDSIM_PIXEL_RGB8, 4, 1, 2, 10, {13, 98, 183}},
  };
  for (const Case& c : cases) {
    const auto image = Pattern(c.frameId, c.w, 3, c.pf);
    const std::size_t bpp = kdsim::BytesPerPixel(c.pf);
    const std::size_t at = (std::size_t{c.y} * c.w + c.x) * bpp;
    EXPECT_EQ(std::vector<unsigned char>(image.begin() + at, image.begin() + at + bpp), c.pixel)
        << std::hex << c.pf;
  }
}

// Whole small images of the formats whose layout is not one value per pixel. Frame 0x1F0: the
// stamp is F0 01 00 ..., then g = 0x1F0 + x + y (the 12-bit values use bits 8 to 11).
TEST(PatternTest, PackedMosaicAndChromaFormatsAreTheDocumentedOnes) {
  struct Case {
    const char* what;
    std::uint32_t pf, w, h;
    std::vector<unsigned char> tail;  // the bytes after the 8 stamped ones
  };
  const Case cases[] = {
      // Row 2 of R G R G / G B G B over (g, g + 85, g + 170): F2, F3 + 85, F4, F5 + 85.
      {"BayerRG8 4x3", KDSIM_PIXEL_BAYERRG8, 4, 3, {0xF2, 0x48, 0xF4, 0x4A}},
      // 15 pixels of 12 bits in 23 bytes, two in three, pairs crossing the rows: from byte 8
      // the end of (1F2, 1F3), then (1F2 1F3) (1F4 1F3) (1F4 1F5) (1F4 1F5), then 1F6 alone.
      {"Mono12p 3x5",
       KDSIM_PIXEL_MONO12P,
       3,
       5,
       {0x1F, 0xF2, 0x31, 0x1F, 0xF4, 0x31, 0x1F, 0xF4, 0x51, 0x1F, 0xF4, 0x51, 0x1F, 0xF6, 0x01}},
      // Row 1: Y F1 Cb, Y F2 Cr of the pair (F1 + 85, F1 + 170), Y F3 Cb (F3 + 85) alone.
      {"YCbCr422_8 3x2", KDSIM_PIXEL_YCBCR422_8, 3, 2, {0xF2, 0x9B, 0xF3, 0x48}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> expected{0xF0, 0x01, 0, 0, 0, 0, 0, 0};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(kdsim::ImageSize(c.w, c.h, c.pf), expected.size()) << c.what;
    EXPECT_EQ(Pattern(0x1F0, c.w, c.h, c.pf), expected) << c.what;
    EXPECT_TRUE(kdsim::CheckPattern(expected.data(), expected.size(), 0x1F0, c.w, c.h, c.pf));
  }
}

TEST(PatternTest, CheckFindsWrongFramesAndRejectsBadGeometry) {
  auto image = Pattern(42, 64, 8, KDSIM_PIXEL_RGB8);
  EXPECT_TRUE(kdsim::CheckPattern(image.data(), image.size(), 42, 64, 8, KDSIM_PIXEL_RGB8));
  EXPECT_TRUE(kdsim::CheckPattern(image.data(), 100, 42, 64, 8, KDSIM_PIXEL_RGB8)) << "a prefix";
  EXPECT_FALSE(kdsim::CheckPattern(image.data(), image.size(), 43, 64, 8, KDSIM_PIXEL_RGB8));
  EXPECT_FALSE(kdsim::CheckPattern(image.data(), image.size(), 42, 64, 8, KDSIM_PIXEL_MONO8));
  EXPECT_FALSE(kdsim::CheckPattern(image.data(), image.size() + 1, 42, 64, 8, KDSIM_PIXEL_RGB8));
  EXPECT_FALSE(kdsim::CheckPattern(nullptr, 0, 42, 64, 8, KDSIM_PIXEL_RGB8));
  EXPECT_FALSE(kdsim::CheckPattern(image.data(), 4, 42, 0, 8, KDSIM_PIXEL_RGB8));
  image[image.size() - 1] ^= 1;
  EXPECT_FALSE(kdsim::CheckPattern(image.data(), image.size(), 42, 64, 8, KDSIM_PIXEL_RGB8));
}

}  // namespace

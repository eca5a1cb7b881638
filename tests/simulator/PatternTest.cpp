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

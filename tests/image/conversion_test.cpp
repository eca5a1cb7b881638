// Conversions of small hand-made images with exact expected pixels.
#include <gtest/gtest.h>

#include <cstring>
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

std::uint32_t Value(const char* name) {
  const auto* format = CPixelFormat::FindByName(name);
  if (!format) ADD_FAILURE() << "unknown format " << name;
  return format ? format->value : 0;
}

CImageSource Source(const Bytes& bytes, const char* format, std::uint64_t width,
                    std::uint64_t height, std::uint64_t padding = 0) {
  CImageSource source;
  source.data = bytes.data();
  source.size = bytes.size();
  source.width = width;
  source.height = height;
  source.pixelFormat = Value(format);
  source.linePadding = padding;
  return source;
}

// Mono16 samples as the bytes the converter writes (host order).
Bytes Words(std::initializer_list<std::uint16_t> words) {
  Bytes bytes(words.size() * 2);
  std::memcpy(bytes.data(), std::data(words), bytes.size());
  return bytes;
}

Bytes Convert(const CImageSource& source, CImageTarget target) {
  auto converted = CImageConverter::Convert(source, target);
  EXPECT_TRUE(converted.has_value());
  return converted.value_or(Bytes{});
}

struct GreyCase {
  const char* label;
  const char* format;
  Bytes source;
  std::uint64_t width, height, padding;
  CImageTarget target;
  Bytes expected;
};

// Packed bit orders written out by hand: the same pixels give different bytes per packing.
//   Mono10p 0x3FF 0x001 0x200 0x155  -> FF 07 00 60 55 (one little-endian bit stream)
//   Mono12p 0xABC 0x123              -> BC 3A 12
//   Mono12Packed 0xABC 0x123         -> AB 3C 12 (high bytes outside, low nibbles inside)
//   Mono10Packed 0x2AB 0x156         -> AA 23 55
const GreyCase kGreyCases[] = {
    {"8 to 8", "Mono8", {0, 1, 128, 255}, 4, 1, 0, CImageTarget::MONO8, {0, 1, 128, 255}},
    {"8 to 16", "Mono8", {0, 1, 255}, 3, 1, 0, CImageTarget::MONO16, Words({0, 0x100, 0xFF00})},
    {"8 to rgb", "Mono8", {7, 200}, 2, 1, 0, CImageTarget::RGB8, {7, 7, 7, 200, 200, 200}},
    {"8 padded", "Mono8", {1, 2, 99, 99, 3, 4}, 2, 2, 2, CImageTarget::MONO8, {1, 2, 3, 4}},
    {"10 to 16, unused bits masked",
     "Mono10",
     {0xFF, 0x03, 0x01, 0xFC},
     2,
     1,
     0,
     CImageTarget::MONO16,
     Words({0xFFC0, 0x0040})},
    {"10 to 8", "Mono10", {0x01, 0x02, 0xFF, 0x01}, 2, 1, 0, CImageTarget::MONO8, {0x80, 0x7F}},
    {"12 to 16", "Mono12", {0x21, 0x0F}, 1, 1, 0, CImageTarget::MONO16, Words({0xF210})},
    {"14 to 8", "Mono14", {0xFF, 0x3F, 0x00, 0x20}, 2, 1, 0, CImageTarget::MONO8, {0xFF, 0x80}},
    {"16 to 16", "Mono16", {0x34, 0x12}, 1, 1, 0, CImageTarget::MONO16, Words({0x1234})},
    {"16 to 8", "Mono16", {0x34, 0x12}, 1, 1, 0, CImageTarget::MONO8, {0x12}},
    {"Coord3D_C16 as Mono16",
     "Coord3D_C16",
     {0x01, 0x00, 0xFF, 0xFF},
     2,
     1,
     0,
     CImageTarget::MONO16,
     Words({1, 0xFFFF})},
    {"Confidence8 as grey", "Confidence8", {0, 255}, 2, 1, 0, CImageTarget::MONO8, {0, 255}},
    {"10p",
     "Mono10p",
     {0xFF, 0x07, 0x00, 0x60, 0x55},
     4,
     1,
     0,
     CImageTarget::MONO16,
     Words({0xFFC0, 0x0040, 0x8000, 0x5540})},
    {"10p to 8",
     "Mono10p",
     {0xFF, 0x07, 0x00, 0x60, 0x55},
     2,
     2,
     0,
     CImageTarget::MONO8,
     {0xFF, 0x00, 0x80, 0x55}},
    {"12p", "Mono12p", {0xBC, 0x3A, 0x12}, 2, 1, 0, CImageTarget::MONO16, Words({0xABC0, 0x1230})},
    {"12Packed",
     "Mono12Packed",
     {0xAB, 0x3C, 0x12},
     2,
     1,
     0,
     CImageTarget::MONO16,
     Words({0xABC0, 0x1230})},
    {"10Packed",
     "Mono10Packed",
     {0xAA, 0x23, 0x55},
     2,
     1,
     0,
     CImageTarget::MONO16,
     Words({0xAAC0, 0x5580})},
    // One pixel per line: the second line begins inside the first pixel's byte.
    {"12p lines inside bytes",
     "Mono12p",
     {0xBC, 0x3A, 0x12},
     1,
     2,
     0,
     CImageTarget::MONO8,
     {0xAB, 0x12}},
    {"12p padded lines",
     "Mono12p",
     {0xBC, 0x0A, 0xEE, 0x23, 0x01},
     1,
     2,
     1,
     CImageTarget::MONO16,
     Words({0xABC0, 0x1230})},
    {"12Packed odd pixel at the end",
     "Mono12Packed",
     {0xAB, 0x3C, 0x12, 0x77, 0x05},
     3,
     1,
     0,
     CImageTarget::MONO8,
     {0xAB, 0x12, 0x77}},
    {"12p to rgb",
     "Mono12p",
     {0xBC, 0x3A, 0x12},
     2,
     1,
     0,
     CImageTarget::RGB8,
     {0xAB, 0xAB, 0xAB, 0x12, 0x12, 0x12}},
};

TEST(GreyConversion, HandMadeImages) {
  for (const GreyCase& c : kGreyCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Convert(Source(c.source, c.format, c.width, c.height, c.padding), c.target),
              c.expected);
  }
}

// Every packed and unpacked grey form of the same samples, across line ends that fall inside
// bytes and over padded lines, reads back the samples.
TEST(GreyConversion, EveryPackingReadsBackItsSamples) {
  constexpr std::size_t kWidth = 5, kHeight = 3;
  for (const char* name : {"Mono10", "Mono10p", "Mono10Packed", "Mono12", "Mono12p", "Mono12Packed",
                           "Mono14", "Mono16"}) {
    const auto& format = *CPixelFormat::FindByName(name);
    const unsigned bits = std::string(name).find("10") != std::string::npos   ? 10
                          : std::string(name).find("12") != std::string::npos ? 12
                          : std::string(name).find("14") != std::string::npos ? 14
                                                                              : 16;
    std::vector<std::uint32_t> samples;
    Bytes expected;
    for (std::uint32_t k = 0; k < kWidth * kHeight; ++k) {
      const std::uint32_t sample = (k * 2654435761u >> 7) & ((1u << bits) - 1);
      samples.push_back(sample);
      const auto word = static_cast<std::uint16_t>(sample << (16 - bits));
      expected.push_back(static_cast<std::uint8_t>(word));
      expected.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    for (std::size_t padding : {0, 3}) {
      if (padding && format.packing == KdGenericDeviceAccess::CPixelPacking::PACKED_GIGE) continue;
      SCOPED_TRACE(std::string(name) + " padding " + std::to_string(padding));
      const Bytes packed = kdga_test::Pack(format, bits, samples, kWidth, padding);
      CImageSource source = Source(packed, name, kWidth, kHeight, padding);
      EXPECT_EQ(CImageConverter::GetSourceSize(source), packed.size() - padding);
      EXPECT_EQ(Convert(source, CImageTarget::MONO16), expected);
    }
  }
}

TEST(ColourConversion, RgbOrdersAndAlpha) {
  const Bytes rgb = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(Convert(Source({1, 2, 3, 4, 5, 6}, "RGB8", 2, 1), CImageTarget::RGB8), rgb);
  EXPECT_EQ(Convert(Source({3, 2, 1, 6, 5, 4}, "BGR8", 2, 1), CImageTarget::RGB8), rgb);
  EXPECT_EQ(Convert(Source({1, 2, 3, 9, 4, 5, 6, 9}, "RGBa8", 2, 1), CImageTarget::RGB8), rgb);
  EXPECT_EQ(Convert(Source({3, 2, 1, 9, 6, 5, 4, 9}, "BGRa8", 2, 1), CImageTarget::RGB8), rgb);
  EXPECT_EQ(Convert(Source({1, 2, 3, 0, 4, 5, 6}, "RGB8", 1, 2, 1), CImageTarget::RGB8), rgb);
}

// Two pixel pairs: Y 128 and 255 with Cb 0, Cr 255 (clamped on both sides), then Y 16 and 200
// with neutral chroma. Full-range BT.601 by hand: G = 128 + 0.344136 * 128 - 0.714136 * 127.
TEST(ColourConversion, YCbCr422BothByteOrders) {
  const Bytes expected = {255, 81, 0, 255, 208, 28, 16, 16, 16, 200, 200, 200};
  const Bytes lumaFirst = {128, 0, 255, 255, 16, 128, 200, 128};
  const Bytes chromaFirst = {0, 128, 255, 255, 128, 16, 128, 200};
  for (const char* name : {"YCbCr422_8", "YUV422_8"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Convert(Source(lumaFirst, name, 4, 1), CImageTarget::RGB8), expected);
    EXPECT_EQ(Convert(Source(lumaFirst, name, 2, 2), CImageTarget::RGB8), expected);
  }
  for (const char* name : {"YCbCr422_8_CbYCrY", "YUV422_8_UYVY"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Convert(Source(chromaFirst, name, 4, 1), CImageTarget::RGB8), expected);
  }
}

// A 4 x 4 mosaic, read in each of the four phases:
//    10  21  30  47
//    52  60  75  80
//    91 103 110 126
//   133 140 158 160
const Bytes kMosaic = {10, 21, 30, 47, 52, 60, 75, 80, 91, 103, 110, 126, 133, 140, 158, 160};

struct BayerPixel {
  const char* format;
  std::size_t x, y;
  std::uint8_t r, g, b;
};

// By hand. Column -1 reads column 1 and line -1 reads line 1 (the far side alike); means
// round half up.
const BayerPixel kBayerPixels[] = {
    {"BayerRG8", 0, 0, 10, 37, 60},     // red: green (21+21+52+52)/4 = 36.5, blue all 60
    {"BayerRG8", 1, 0, 20, 21, 60},     // green on a red line: red (10+30)/2, blue line 1 twice
    {"BayerRG8", 1, 1, 60, 63, 60},     // blue: green (52+75+21+103)/4, red (10+30+91+110)/4
    {"BayerRG8", 2, 1, 70, 75, 70},     // green on a blue line
    {"BayerRG8", 0, 3, 91, 133, 140},   // green on a blue line at the corner
    {"BayerRG8", 3, 3, 110, 142, 160},  // blue at the far corner: everything mirrored
    {"BayerBG8", 0, 0, 60, 37, 10},
    {"BayerGR8", 0, 0, 21, 10, 52},
    {"BayerGR8", 0, 1, 62, 55, 52},  // blue: red from the mirrored diagonals (21+21+103+103)/4
    {"BayerGB8", 0, 0, 52, 10, 21},
    {"BayerGB8", 1, 0, 64, 40, 21},  // blue: red (52+75+52+75)/4 = 63.5
};

TEST(BayerDemosaic, HandComputedPixelsInEveryPhase) {
  for (const BayerPixel& p : kBayerPixels) {
    SCOPED_TRACE(std::string(p.format) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
    const Bytes rgb = Convert(Source(kMosaic, p.format, 4, 4), CImageTarget::RGB8);
    ASSERT_EQ(rgb.size(), 48u);
    const std::size_t at = (p.y * 4 + p.x) * 3;
    EXPECT_EQ(rgb[at], p.r);
    EXPECT_EQ(rgb[at + 1], p.g);
    EXPECT_EQ(rgb[at + 2], p.b);
  }
}

const char* const kBayerFormats[] = {
    "BayerRG8",        "BayerGB8",        "BayerGR8",        "BayerBG8",        "BayerRG10",
    "BayerGB10",       "BayerGR10",       "BayerBG10",       "BayerRG12",       "BayerGB12",
    "BayerGR12",       "BayerBG12",       "BayerRG16",       "BayerGB16",       "BayerGR16",
    "BayerBG16",       "BayerRG10p",      "BayerGB10p",      "BayerGR10p",      "BayerBG10p",
    "BayerRG12p",      "BayerGB12p",      "BayerGR12p",      "BayerBG12p",      "BayerRG10Packed",
    "BayerGB10Packed", "BayerGR10Packed", "BayerBG10Packed", "BayerRG12Packed", "BayerGB12Packed",
    "BayerGR12Packed", "BayerBG12Packed",
};

unsigned BayerBits(const std::string& name) {
  for (unsigned bits : {10u, 12u, 16u}) {
    if (name.find(std::to_string(bits)) != std::string::npos) return bits;
  }
  return 8;
}

// A scene of one colour seen through each mosaic comes back as that colour everywhere, the
// border included: a wrong phase or a wrong bit order shows as a swapped or broken colour.
TEST(BayerDemosaic, OneColourSceneInEveryPhaseDepthAndPacking) {
  constexpr std::size_t kWidth = 6, kHeight = 5;
  constexpr std::uint32_t kColour[3] = {200, 120, 40};
  for (const char* name : kBayerFormats) {
    SCOPED_TRACE(name);
    const std::string text = name;
    const unsigned bits = BayerBits(text);
    // Line 0 names its two colours; red is on line 0 unless line 0 is green and blue.
    const std::string tile = text.substr(5, 2);
    const std::size_t redLine = tile == "RG" || tile == "GR" ? 0 : 1;
    const std::size_t redColumn = tile == "RG" || tile == "GB" ? 0 : 1;
    std::vector<std::uint32_t> samples;
    for (std::size_t y = 0; y < kHeight; ++y) {
      for (std::size_t x = 0; x < kWidth; ++x) {
        const bool redLineHere = y % 2 == redLine;
        const bool colourColumn = x % 2 == (redLineHere ? redColumn : 1 - redColumn);
        const int channel = colourColumn ? (redLineHere ? 0 : 2) : 1;
        samples.push_back(kColour[channel] << (bits - 8));
      }
    }
    const auto& format = *CPixelFormat::FindByName(name);
    const Bytes packed = kdga_test::Pack(format, bits, samples, kWidth);
    const Bytes rgb = Convert(Source(packed, name, kWidth, kHeight), CImageTarget::RGB8);
    ASSERT_EQ(rgb.size(), kWidth * kHeight * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      ASSERT_EQ(rgb[i], kColour[i % 3]) << "pixel " << i / 3;
    }
  }
}

// The hand-made mosaic with values that average without rounding gives the same picture in
// every depth and packing as in 8 bits.
TEST(BayerDemosaic, DeeperFormatsAgreeWithEightBits) {
  Bytes mosaic;
  for (std::uint8_t v : kMosaic) mosaic.push_back(static_cast<std::uint8_t>(v / 10 * 8));
  for (const char* phase : {"RG", "GB", "GR", "BG"}) {
    const std::string eight = std::string("Bayer") + phase + "8";
    const Bytes reference = Convert(Source(mosaic, eight.c_str(), 4, 4), CImageTarget::RGB8);
    for (const char* suffix : {"10", "12", "16", "10p", "12p", "10Packed", "12Packed"}) {
      const std::string name = std::string("Bayer") + phase + suffix;
      SCOPED_TRACE(name);
      const unsigned bits = BayerBits(name);
      std::vector<std::uint32_t> samples(mosaic.begin(), mosaic.end());
      for (auto& s : samples) s <<= bits - 8;
      const Bytes packed = kdga_test::Pack(*CPixelFormat::FindByName(name), bits, samples, 4);
      EXPECT_EQ(Convert(Source(packed, name.c_str(), 4, 4), CImageTarget::RGB8), reference);
    }
  }
}

TEST(ImageConverter, ConvertsIntoHostMemoryWithoutWritingPastIt) {
  const Bytes source = {0xBC, 0x3A, 0x12};
  Bytes memory(4 + 1, 0xEE);  // one guard byte, and an odd start for the 16-bit samples
  ASSERT_TRUE(CImageConverter::Convert(Source(source, "Mono12p", 2, 1), CImageTarget::MONO16,
                                       memory.data() + 1, 4));
  EXPECT_EQ(Bytes(memory.begin() + 1, memory.end()), Words({0xABC0, 0x1230}));
  EXPECT_EQ(memory[0], 0xEE);
}

TEST(ImageConverter, EmptyImagesConvertToNothing) {
  const auto converted = CImageConverter::Convert(Source({}, "Mono8", 0, 480), CImageTarget::RGB8);
  ASSERT_TRUE(converted.has_value());
  EXPECT_TRUE(converted->empty());
}

TEST(ImageConverter, Queries) {
  EXPECT_TRUE(CImageConverter::CanConvert(Value("Mono12p"), CImageTarget::MONO8));
  EXPECT_TRUE(CImageConverter::CanConvert(Value("BayerGB12Packed"), CImageTarget::RGB8));
  EXPECT_FALSE(CImageConverter::CanConvert(Value("BayerGB8"), CImageTarget::MONO8));
  EXPECT_FALSE(CImageConverter::CanConvert(Value("RGB8"), CImageTarget::MONO16));
  EXPECT_FALSE(CImageConverter::CanConvert(Value("Coord3D_ABC32f"), CImageTarget::RGB8));
  EXPECT_FALSE(CImageConverter::CanConvert(0x12345678, CImageTarget::MONO8));
  EXPECT_FALSE(CImageConverter::CanConvert(Value("Mono8"), static_cast<CImageTarget>(7)));

  CImageSource source = Source({}, "Mono12p", 5, 3);
  EXPECT_EQ(CImageConverter::GetSourceSize(source), 23u);  // 180 bits
  source.linePadding = 2;
  EXPECT_EQ(CImageConverter::GetSourceSize(source), 10u + 10u + 8u);  // 60 bits a line
  EXPECT_EQ(CImageConverter::GetConvertedSize(source, CImageTarget::RGB8), 45u);
  source.width = source.height = 1ull << 32;
  EXPECT_EQ(CImageConverter::GetSourceSize(source), 0u);
  EXPECT_EQ(CImageConverter::GetConvertedSize(source, CImageTarget::MONO8), 0u);
}

}  // namespace

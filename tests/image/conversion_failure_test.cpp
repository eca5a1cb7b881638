// Conversions that cannot be done: the neutral result and one caught-failure line that says
// why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExpectedLines.h"
#include "KdGenericDeviceAccess/ImageConverter.h"
#include "KdGenericDeviceAccess/PixelFormat.h"
#include "RecordingLog.h"

namespace {

using KdGenericDeviceAccess::CImageConverter;
using KdGenericDeviceAccess::CImageSource;
using KdGenericDeviceAccess::CImageTarget;
using KdGenericDeviceAccess::CPixelFormat;

// Feeds CImageConverter::Convert image descriptions it has to refuse, and checks both what it
// returns and what it logs. The table test sends each row through the overload that returns the
// bytes and the one that fills caller memory; the second test covers null or short memory, which a
// row cannot express. Both read the fixture's log through Bodies(), where lines pile up until
// Clear(), so the number and order of calls before each comparison matter.
class ConversionFailure : public kdga_test::LoggingTest {};

struct FailureCase {
  const char* format;  // nullptr: the value 0x12345678
  // `size` is the byte count claimed to the converter, not the length of the buffer behind it.
  std::uint64_t width, height, size, padding;
  CImageTarget target;
  std::string failure;
};

// Sizes are chosen so that the expected reason is the one reported. Mono12p 4 x 3 is 144 bits, 18
// bytes, so 17 is one short. Mono8 3 x 2 with padding 2 needs 3 + 2 + 3 = 8, as the last line's
// padding is not required. The 1 x 8 Bayer and 3 x 1 YCbCr rows hold enough bytes and fail on
// shape alone. The Mono16 row has 2^64 pixels, which no 64-bit count can hold.
const std::vector<FailureCase> kCases = {
    {nullptr, 2, 2, 4, 0, CImageTarget::MONO8, "cannot convert 0x12345678: unknown pixel format"},
    {"Coord3D_ABC32f", 1, 1, 12, 0, CImageTarget::RGB8,
     "cannot convert Coord3D_ABC32f: no conversion to RGB8"},
    {"BayerRG8", 2, 2, 4, 0, CImageTarget::MONO8,
     "cannot convert BayerRG8: no conversion to Mono8"},
    {"RGB8", 1, 1, 3, 0, static_cast<CImageTarget>(3), "cannot convert RGB8: unknown target 3"},
    {"Mono12p", 4, 3, 17, 0, CImageTarget::MONO16,
     "cannot convert Mono12p: the source holds 17 bytes, 4 x 3 pixels need 18"},
    {"Mono8", 3, 2, 7, 2, CImageTarget::MONO8,
     "cannot convert Mono8: the source holds 7 bytes, 3 x 2 pixels need 8"},
    {"BayerGB8", 1, 8, 8, 0, CImageTarget::RGB8,
     "cannot convert BayerGB8: a Bayer image needs at least 2 x 2 pixels, not 1 x 8"},
    {"YCbCr422_8", 3, 1, 6, 0, CImageTarget::RGB8,
     "cannot convert YCbCr422_8: the width 3 is odd, but two pixels share their colour"},
    {"Mono16", 1ull << 32, 1ull << 32, 1, 0, CImageTarget::MONO8,
     "cannot convert Mono16: 4294967296 x 4294967296 pixels exceed the address space"},
};

TEST_F(ConversionFailure, NeutralResultAndOneLineSayingWhy) {
  // Backs every row: the largest claimed size is 17 bytes, well inside these 64.
  const std::vector<std::uint8_t> bytes(64, 0);
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.failure);
    CImageSource source;
    source.data = bytes.data();
    source.size = c.size;
    source.width = c.width;
    source.height = c.height;
    source.linePadding = c.padding;
    source.pixelFormat = c.format ? CPixelFormat::FindByName(c.format)->value : 0x12345678;
    const std::string line = kdga_test::CaughtFailureLine("CImageConverter Convert", c.failure);

    EXPECT_EQ(CImageConverter::Convert(source, c.target), std::nullopt);
    std::vector<std::uint8_t> memory(64);
    EXPECT_FALSE(CImageConverter::Convert(source, c.target, memory.data(), memory.size()));
    // The same line twice, one per overload; a missing or an additional log line fails as well.
    EXPECT_EQ(Bodies(), (std::vector<std::string>{line, line}));
    log_->Clear();
  }
}

TEST_F(ConversionFailure, MissingMemory) {
  // `data` keeps its default here, and the "no source data" line expected from the first call
  // depends on that.
  CImageSource source;
  source.width = 2;
  source.height = 1;
  source.size = 2;
  source.pixelFormat = CPixelFormat::FindByName("Mono8")->value;
  EXPECT_EQ(CImageConverter::Convert(source, CImageTarget::MONO8), std::nullopt);

  const std::uint8_t pixels[2] = {1, 2};
  source.data = pixels;
  std::uint8_t memory[6] = {};
  EXPECT_FALSE(CImageConverter::Convert(source, CImageTarget::MONO8, nullptr, 2));
  // Two RGB8 pixels take 2 * 3 = 6 bytes. The array has 6, but only 5 are declared, so it is the
  // declared capacity that must be respected.
  EXPECT_FALSE(CImageConverter::Convert(source, CImageTarget::RGB8, memory, 5));
  EXPECT_EQ(
      Bodies(),
      (std::vector<std::string>{
          kdga_test::CaughtFailureLine("CImageConverter Convert",
                                       "cannot convert Mono8: no source data"),
          kdga_test::CaughtFailureLine("CImageConverter Convert",
                                       "cannot convert Mono8: no destination"),
          kdga_test::CaughtFailureLine("CImageConverter Convert",
                                       "cannot convert Mono8: the destination holds 5 bytes, 2 x 1 "
                                       "pixels of RGB8 need 6"),
      }));
  EXPECT_EQ(memory[0], 0) << "nothing written on failure";
}

}  // namespace

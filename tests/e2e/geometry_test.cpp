// Image geometry set through the remote map: the payload size the camera computes and the one
// the stream reports follow, and the frames grabbed afterwards have that geometry and hold the
// camera's pattern.
#include "HostTest.h"

namespace {

using kdga_test::HostTest;

// Geometry rows are written feature by feature through the remote map, then compared with three
// results: the camera's PayloadSize, the stream's payload size and the frames themselves. The
// fixture opens the tree down to the stream, Apply writes a row, and ExpectFrames runs a separate
// acquisition for it. Applying comes first, so no geometry changes while frames are being grabbed.
// The last tests cover writes outside what the features allow and check that the old values
// remain.
struct Geometry {
  const char* what;
  std::uint32_t width, height;
  const char* pixelFormat;
  std::uint32_t pixelFormatCode;
  std::uint32_t offsetX, offsetY;
};

// Lets GoogleTest print a row by its description when a test fails.
void PrintTo(const Geometry& geometry, std::ostream* out) {
  *out << geometry.what;
}

// The odd-sized row has lines of 33 * 3 = 99 bytes, which would expose padding to an even or
// four-byte boundary. The full row needs a zero offset, since its width leaves no room for any
// other.
const Geometry kGeometries[] = {
    {"Mono8", 320, 240, "Mono8", KDSIM_PIXEL_MONO8, 0, 0},
    {"Mono16", 64, 32, "Mono16", KDSIM_PIXEL_MONO16, 0, 0},
    {"RGB8", 100, 50, "RGB8", KDSIM_PIXEL_RGB8, 0, 0},
    {"RGB8 of odd size", 33, 7, "RGB8", KDSIM_PIXEL_RGB8, 0, 0},
    {"Mono16 with offsets", 48, 16, "Mono16", KDSIM_PIXEL_MONO16, 16, 8},
    {"one full row", KDSIM_MAX_WIDTH, 1, "Mono8", KDSIM_PIXEL_MONO8, 0, 0},
};

class GeometryTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(OpenTree().stream);
  }

  // Writes the geometry through the remote map, each write expected to succeed.
  void Apply(const Geometry& geometry) {
    // The size goes before the offsets, which works because the offsets are still zero when a row
    // is applied. With OffsetX at 16, a Width of KDSIM_MAX_WIDTH would be over the limit and
    // refused.
    EXPECT_TRUE(Remote("Width").SetIntegerValue(geometry.width));
    EXPECT_TRUE(Remote("Height").SetIntegerValue(geometry.height));
    EXPECT_TRUE(Remote("OffsetX").SetIntegerValue(geometry.offsetX));
    EXPECT_TRUE(Remote("OffsetY").SetIntegerValue(geometry.offsetY));
    EXPECT_TRUE(Remote("PixelFormat").SetEnumerationValue(geometry.pixelFormat));
  }

  // Grabs `count` frames and checks each against the geometry.
  void ExpectFrames(const Geometry& geometry, int count) {
    kdga_test::Acquisition acquisition(tree_.stream, 3);
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on with
    // its next statement.
    ASSERT_TRUE(acquisition.Ready());
    ASSERT_TRUE(acquisition.Start());
    for (int i = 0; i < count; ++i) {
      // The bounded wait turns a frame that never arrives into a failure instead of a hang.
      const auto frame = acquisition.NextFrame(std::chrono::seconds(5));
      ASSERT_NE(frame, nullptr) << "frame " << i;
      kdga_test::ExpectFrame(*frame, geometry.width, geometry.height, geometry.pixelFormatCode);
      EXPECT_EQ(frame->GetXOffset(), geometry.offsetX);
      EXPECT_EQ(frame->GetYOffset(), geometry.offsetY);
      // Every check on the frame comes before it is given back, because a requeued buffer can be
      // filled again.
      ASSERT_TRUE(acquisition.Requeue(frame));
    }
  }
};

class Geometries : public GeometryTest, public testing::WithParamInterface<Geometry> {};

TEST_P(Geometries, PayloadAndFramesFollowTheRemoteMap) {
  const Geometry& geometry = GetParam();
  Apply(geometry);
  // The expected size is computed from the row, not read from the camera: 64 by 32 in Mono16 gives
  // 64 * 32 * 2 = 4096 bytes.
  const std::uint64_t payload =
      kdsim::ImageSize(geometry.width, geometry.height, geometry.pixelFormatCode);
  EXPECT_EQ(Remote("Width").GetIntegerValue(), geometry.width);
  EXPECT_EQ(Remote("PixelFormat").GetEnumerationValue(), geometry.pixelFormat);
  EXPECT_EQ(Remote("PayloadSize").GetIntegerValue(), static_cast<std::int64_t>(payload));
  EXPECT_EQ(tree_.stream->GetPayloadSize(), payload);
  ExpectFrames(geometry, 3);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

INSTANTIATE_TEST_SUITE_P(Remote, Geometries, testing::ValuesIn(kGeometries),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(GeometryTest, ChangesBetweenAcquisitionsOnOneOpenStream) {
  // The payload goes from 76800 to 15000 to 4096 bytes, so a size kept from the previous round
  // would show at once.
  for (const Geometry& geometry : {kGeometries[0], kGeometries[2], kGeometries[1]}) {
    SCOPED_TRACE(geometry.what);
    Apply(geometry);
    EXPECT_EQ(tree_.stream->GetPayloadSize(),
              kdsim::ImageSize(geometry.width, geometry.height, geometry.pixelFormatCode));
    ExpectFrames(geometry, 2);
  }
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

// Width and OffsetX share one limit: an offset of 1000 leaves 4096 - 1000 = 3096 for the width,
// and a width of 3096 leaves 1000 for the offset.
TEST_F(GeometryTest, OffsetsNarrowTheSizeRangeAndTheOtherWayRound) {
  ASSERT_TRUE(Remote("OffsetX").SetIntegerValue(1000));
  EXPECT_EQ(Remote("Width").GetIntegerMax(), KDSIM_MAX_WIDTH - 1000);
  ASSERT_TRUE(Remote("Width").SetIntegerValue(KDSIM_MAX_WIDTH - 1000));
  EXPECT_EQ(Remote("OffsetX").GetIntegerMax(), 1000);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});

  // Past the limit the engine refuses the write before it reaches the camera.
  EXPECT_FALSE(Remote("Width").SetIntegerValue(KDSIM_MAX_WIDTH));
  const auto lines = Bodies();
  // One line, not two: the port adapter adds its own line only when the producer refuses a write.
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 tests for a prefix. The rest of the line is the engine's own wording and
  // is left open.
  EXPECT_EQ(lines[0].rfind("Exception in 'CFeature SetIntegerValue', error is '", 0), 0u)
      << lines[0];
  EXPECT_EQ(Remote("Width").GetIntegerValue(), KDSIM_MAX_WIDTH - 1000);
}

TEST_F(GeometryTest, AnEntryTheCameraLacksIsRefusedAndTheFormatStays) {
  EXPECT_FALSE(Remote("PixelFormat").SetEnumerationValue("BayerGB8"));
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Exception in 'CFeature SetEnumerationValue', error is '", 0), 0u)
      << lines[0];
  EXPECT_EQ(Remote("PixelFormat").GetEnumerationValue(), "Mono8");
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 640u * 480u);
}

}  // namespace

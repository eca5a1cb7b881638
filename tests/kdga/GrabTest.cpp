// kdga grab: the acquisition loop, its summary and the pictures it writes.
#include <KdSimPattern.h>
#include <KdSimRegisters.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "PngReader.h"

namespace {

using kdga_test::Contains;
using kdga_test::ExpectRun;
using kdga_test::Json;
using kdga_test::TempDir;

// Derives the simulator's format from what a PNG can tell, its channels and bit depth. Whatever is
// neither three-channel nor 16-bit counts as Mono8, so formats that share this shape, such as
// Confidence8, cannot be told apart here.
std::uint32_t SimFormat(const kdga_test::PngImage& image) {
  if (image.channels == 3) return KDSIM_PIXEL_RGB8;
  return image.bitDepth == 16 ? KDSIM_PIXEL_MONO16 : KDSIM_PIXEL_MONO8;
}

// The frame's pattern, with the frame ID the camera wrote into its first bytes.
void ExpectPattern(const std::string& path, std::uint32_t width, std::uint32_t height, int channels,
                   int bitDepth) {
  auto image = kdga_test::ReadPng(path);
  EXPECT_EQ(image.width, width) << path;
  EXPECT_EQ(image.height, height) << path;
  EXPECT_EQ(image.channels, channels) << path;
  EXPECT_EQ(image.bitDepth, bitDepth) << path;
  // Guards the 8-byte copy below. ASSERT leaves only this function; the calling test goes on,
  // already marked as failed.
  ASSERT_GE(image.pixels.size(), 8u);
  std::uint64_t frameId = 0;
  std::memcpy(&frameId, image.pixels.data(), sizeof frameId);
  // The tests expect frame IDs to start at 1, so 0 would point to pixels that the camera did not
  // fill.
  EXPECT_GT(frameId, 0u) << path;
  // The expected pattern is computed from the ID found in the picture itself. The check therefore
  // proves that the picture is one whole, unmixed frame, but not which frame it is.
  EXPECT_TRUE(kdsim::CheckPattern(image.pixels.data(), image.pixels.size(), frameId, width, height,
                                  SimFormat(image)))
      << path << " is not frame " << frameId;
}

// Five frames and a file name, not a folder, leave a single picture.
TEST(Grab, LastFrameBecomesAPngOfTheCameraPattern) {
  TempDir dir;
  auto run = ExpectRun({"grab", "-n", "5", "--out", dir / "frame.png"}, 0);
  EXPECT_TRUE(Contains(run.out, "  frames             5\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "  written to         " + dir / "frame.png")) << run.out;
  ExpectPattern(dir / "frame.png", 640, 480, 1, 8);
  // A carriage return would redraw the progress in place, which is of use only on a terminal; here
  // stderr is captured.
  EXPECT_FALSE(Contains(run.err, "\r")) << "no terminal: plain progress lines only";
}

TEST(Grab, OneBufferStillGrabsEveryFrameAndKeepsTheLast) {
  // The picture's frame cannot keep the only buffer from the producer: it is copied.
  for (const char* out : {"frame.png", "cloud.ply"}) {
    TempDir dir;
    // With one buffer the next frame can arrive only once the last one is given back. Twenty
    // frames make a held buffer show, and the 2000 ms timeout turns the stall into an error.
    std::vector<std::string> args{"grab",  "-n",      "20",     "--buffers", "1",
                                  "--out", dir / out, "--json", "--timeout", "2000"};
    if (std::string(out) == "cloud.ply") {
      // The point cloud needs the range component, which has to be switched on. The selector comes
      // first because ComponentEnable applies to the component selected at that moment.
      args.insert(args.end(),
                  {"--set", "ComponentSelector=Range", "--set", "ComponentEnable=true"});
    }
    auto json = Json::Parse(ExpectRun(args, 0).out);
    EXPECT_EQ(json["frames"].number, 20) << out;
    // The tool must work with the one buffer asked for and not quietly add another.
    EXPECT_EQ(json["buffers"].number, 1) << out;
    EXPECT_TRUE(std::filesystem::file_size(dir / out) > 0) << out;
    // ExpectPattern reads PNG only. The cloud is just checked for not being empty here;
    // ExpectRangePly looks at the contents in a later test.
    if (std::string(out) == "frame.png") ExpectPattern(dir / out, 640, 480, 1, 8);
  }
}

// The tool's path reaches the script as $0, so it needs no quoting inside the text. Ten rounds of
// 0.3 s bound the signals to about three seconds, far too short for a billion frames.
TEST(Grab, CtrlCBeforeTheCountIsReachedExitsWith130) {
  // SIGINT until the tool ends (it may not have installed its handler at the first one),
  // bounded in count; an async shell job starts with SIGINT ignored, which the tool replaces.
  auto run = kdga_test::RunProgram(
      "/bin/sh",
      {"-c",
       "\"$0\" grab -n 1000000000 & pid=$!; for i in 1 2 3 4 5 6 7 8 9 10; do sleep 0.3; "
       "kill -INT $pid 2>/dev/null || break; done; wait $pid",
       KDGA_BINARY},
      {{"GENICAM_GENTL64_PATH", std::nullopt}});
  // 130 is 128 plus SIGINT's number, 2. The shell's wait would give the same for a tool killed
  // outright by the signal, so it is the summary and the message below that show an orderly stop.
  EXPECT_EQ(run.exitCode, 130) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "  interrupted        yes\n")) << run.out;
  EXPECT_TRUE(Contains(run.err, "kdga: interrupted after ")) << run.err;
  EXPECT_TRUE(Contains(run.err, " of 1000000000 frames")) << run.err;
}

TEST(Grab, EveryFrameIntoAFolderWithAJsonSummary) {
  TempDir dir;
  auto run = ExpectRun({"grab", "-n", "3", "--buffers", "2", "--out", dir / "frames", "--json"}, 0);
  auto json = Json::Parse(run.out);
  EXPECT_EQ(json["frames"].number, 3);
  EXPECT_EQ(json["incomplete"].number, 0);
  EXPECT_EQ(json["lost"].number, 0);
  // A lower bound: the tool may use more buffers than asked for, but not fewer.
  EXPECT_GE(json["buffers"].number, 2);
  // One byte per Mono8 pixel: 307200 bytes.
  EXPECT_EQ(json["payloadSize"].number, 640 * 480);
  EXPECT_EQ(json["width"].number, 640);
  EXPECT_EQ(json["height"].number, 480);
  EXPECT_EQ(json["pixelFormat"].text, "Mono8");
  EXPECT_EQ(json["pngFiles"].number, 3);
  EXPECT_FALSE(json["interrupted"].boolean);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir / "frames")) {
    // The directory order is unspecified, which does no harm as each picture carries its own frame
    // ID.
    ExpectPattern(entry.path().string(), 640, 480, 1, 8);
    ++files;
  }
  // Counted on disk, as a check on the pngFiles figure that the tool reports about itself.
  EXPECT_EQ(files, 3u);
}

TEST(Grab, WithoutOutputOnlyCounts) {
  auto json = Json::Parse(ExpectRun({"grab", "-n", "50", "--json"}, 0).out);
  EXPECT_EQ(json["frames"].number, 50);
  // The member is left out altogether, not set to null or an empty string.
  EXPECT_FALSE(json.Has("output"));
  EXPECT_GT(json["fps"].number, 0);
}

TEST(Grab, OutputIntoAMissingFolderFailsBeforeGrabbing) {
  TempDir dir;
  auto run = ExpectRun({"grab", "--out", dir / "no/such/frame.png"}, 1);
  EXPECT_TRUE(Contains(run.err, "does not exist")) << run.err;
}

// Each refusal comes before the producer is touched: no progress line, no summary.
TEST(Grab, OutputThatCannotBeWrittenIsRefusedBeforeGrabbingWithTheReason) {
  TempDir dir;
  std::filesystem::create_directories(dir / "frames");
  // Plain text, not a picture: the file's name alone must be enough for the refusal.
  std::ofstream(dir / "frames/frame-000003.png") << "earlier";
  struct Case {
    std::string out;
    // 2 stands for a bad command line, here a file type that is not offered; 1 for a failure met
    // while carrying out a valid one. Under /sys, Linux's sysfs, programs cannot create files,
    // even as root.
    int exitCode;
    std::string message;
  } cases[] = {
      {"/sys/frame.png", 1, "kdga: cannot write '/sys/frame.png': Permission denied\n"},
      {"/sys/kdga-frames/", 1, "kdga: cannot create the folder '/sys/kdga-frames/': "},
      {dir / "x.jpg", 2, "pictures are PNG files"},
      {dir / "frames", 1, "already holds frames (frame-000003.png); use --overwrite"},
  };
  for (const auto& c : cases) {
    auto run = ExpectRun({"grab", "-n", "1", "--out", c.out}, c.exitCode);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    // The two blanks matter: they match the progress line but not the refusal "already holds
    // frames (", which has a single one.
    EXPECT_FALSE(Contains(run.err, "frames  ")) << "progress shown: " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));
}

TEST(Grab, RerunIntoTheSameOutputNeedsOverwrite) {
  TempDir dir;
  // The order of the runs counts: the first creates the folder, the second has to be refused
  // because of it, and the third replaces its contents. The three runs below do the same for a
  // single file.
  ExpectRun({"grab", "-n", "2", "--out", dir / "frames/"}, 0);
  ExpectRun({"grab", "-n", "2", "--out", dir / "frames/"}, 1);
  ExpectRun({"grab", "-n", "2", "--overwrite", "--out", dir / "frames/"}, 0);
  ExpectRun({"grab", "-n", "1", "--out", dir / "last.png"}, 0);
  auto again = ExpectRun({"grab", "-n", "1", "--out", dir / "last.png"}, 1);
  EXPECT_TRUE(Contains(again.err, "exists; use --overwrite to replace it")) << again.err;
  ExpectRun({"grab", "-n", "1", "--overwrite", "--out", dir / "last.png"}, 0);
}

TEST(Grab, UnknownSettingStopsBeforeAcquiring) {
  auto run = ExpectRun({"grab", "--set", "Bogus=1"}, 1);
  EXPECT_TRUE(Contains(run.err, "kdga: unknown feature 'Bogus'")) << run.err;
}

TEST(Grab, SettingsShapeTheFramesInEachWrittenFormat) {
  struct Case {
    const char* format;
    int channels;
    int bitDepth;
  } cases[] = {{"Mono8", 1, 8}, {"Mono16", 1, 16}, {"RGB8", 3, 8}};
  for (const auto& c : cases) {
    TempDir dir;
    // The size is set along with the format, so the picture must follow both: 64 x 32 pixels take
    // 2048 bytes as Mono8, 4096 as Mono16 and 6144 as RGB8.
    ExpectRun({"grab", "-n", "2", "--set", "Width=64", "--set", "Height=32", "--set",
               std::string("PixelFormat=") + c.format, "--out", dir / "frame.png"},
              0);
    ExpectPattern(dir / "frame.png", 64, 32, c.channels, c.bitDepth);
  }
}

// The range part as PLY: header, then (column, row, range) floats per pixel.
void ExpectRangePly(const std::string& path, std::uint32_t width, std::uint32_t height,
                    std::uint64_t frameId) {
  std::ifstream file(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string header = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                             std::to_string(width * height) +
                             "\nproperty float x\nproperty float y\nproperty float z\n"
                             "end_header\n";
  // Fatal, because the offsets below count from the end of this exact header.
  ASSERT_EQ(content.substr(0, header.size()), header) << path;
  // Three 4-byte floats make 12 bytes a point: 32 x 16 pixels give 512 points and 6144 bytes after
  // the header.
  ASSERT_EQ(content.size(), header.size() + width * height * 12) << path;
  std::vector<std::uint8_t> range(width * height * 2);
  // Builds the expected samples, two bytes each, with the simulator's own generator. The frame ID
  // must be passed in, as a PLY file holds coordinates and not the frame's raw first bytes.
  kdsim::FillPattern(range.data(), range.size(), frameId, width, height, KDSIM_PIXEL_COORD3D_C16);
  // The first pixel shows that the data starts in the right place, (5, 0) that x is the column and
  // not the row, and the last pixel that the row length holds to the end.
  const std::uint32_t samples[][2] = {{0, 0}, {5, 0}, {width - 1, height - 1}};
  for (const auto& xy : samples) {
    float point[3];
    // Copied with memcpy because the header's length leaves the floats at no particular alignment.
    // For 32 x 16 the last pixel is point 15 * 32 + 31 = 511, at byte 6132 after the header and at
    // byte 1022 of the range samples.
    std::memcpy(point, content.data() + header.size() + (xy[1] * width + xy[0]) * 12, 12);
    std::uint16_t expected;
    std::memcpy(&expected, range.data() + (xy[1] * width + xy[0]) * 2, 2);
    EXPECT_EQ(point[0], static_cast<float>(xy[0]));
    EXPECT_EQ(point[1], static_cast<float>(xy[1]));
    EXPECT_EQ(point[2], static_cast<float>(expected)) << xy[0] << "," << xy[1];
  }
}

TEST(Grab, MultiPartFramesGiveOneFilePerPartAndThePointCloudAsPly) {
  // The order matters: each ComponentEnable switches on the component named by the selector just
  // before it. Intensity is not listed, yet comes as the first part.
  const std::vector<std::string> components = {"--set", "Width=32",
                                               "--set", "Height=16",
                                               "--set", "ComponentSelector=Range",
                                               "--set", "ComponentEnable=true",
                                               "--set", "ComponentSelector=Confidence",
                                               "--set", "ComponentEnable=true"};
  TempDir dir;
  std::vector<std::string> args = {"grab", "-n", "2", "--out", dir / "frames", "--json"};
  args.insert(args.end(), components.begin(), components.end());
  auto json = Json::Parse(ExpectRun(args, 0).out);
  // Each pixel takes 1 byte of Mono8, 2 of Coord3D_C16 and 1 of Confidence8, so 4 in all and 2048
  // a frame.
  EXPECT_EQ(json["payloadSize"].number, 32 * 16 * 4);
  // Each part's own format and size, never one format for the frame.
  EXPECT_FALSE(json.Has("pixelFormat"));
  ASSERT_EQ(json["parts"].Size(), 3u);
  const char* formats[] = {"Mono8", "Coord3D_C16", "Confidence8"};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(json["parts"][k]["pixelFormat"].text, formats[k]);
    EXPECT_EQ(json["parts"][k]["width"].number, 32);
    EXPECT_EQ(json["parts"][k]["height"].number, 16);
  }
  // Intensity and confidence as PNG (the library converts Confidence8 as grey), range as PLY.
  EXPECT_EQ(json["pngFiles"].number, 4);
  // One range part in each of the two frames; the other two parts of each make the four PNG files.
  EXPECT_EQ(json["plyFiles"].number, 2);
  for (std::uint64_t id : {1, 2}) {
    // In a fresh run the number in the file name equals the frame ID, which ExpectRangePly needs
    // for its pattern.
    const std::string stem = dir / ("frames/frame-00000" + std::to_string(id));
    ExpectPattern(stem + "-part0.png", 32, 16, 1, 8);
    ExpectRangePly(stem + "-part1.ply", 32, 16, id);
    // ExpectPattern does not fit here: SimFormat would take this 8-bit grey picture for Mono8.
    EXPECT_TRUE(std::filesystem::exists(stem + "-part2.png"));
  }

  args = {"grab", "-n", "1", "--out", dir / "cloud.ply"};
  args.insert(args.end(), components.begin(), components.end());
  auto text = ExpectRun(args, 0).out;
  EXPECT_FALSE(Contains(text, "pixel format")) << text;
  EXPECT_TRUE(Contains(text, "  part 1             Coord3D_C16, 32 x 16\n")) << text;
  ExpectRangePly(dir / "cloud.ply", 32, 16, 1);
}

TEST(Grab, NoFrameWithinTheTimeoutIsAnError) {
  // With the trigger on and none sent the camera stays silent, so the count remains at 0.
  auto run = ExpectRun({"grab", "-n", "2", "--set", "TriggerMode=On", "--timeout", "300"}, 1);
  EXPECT_TRUE(Contains(run.err, "kdga: no frame arrived within 300 ms (0 of 2 frames grabbed)"))
      << run.err;
  // A single-frame acquisition sends one frame, a multi-frame one its count.
  run =
      ExpectRun({"grab", "-n", "5", "--set", "AcquisitionMode=SingleFrame", "--timeout", "300"}, 1);
  EXPECT_TRUE(Contains(run.err, "(1 of 5 frames grabbed)")) << run.err;
  run = ExpectRun({"grab", "-n", "5", "--set", "AcquisitionMode=MultiFrame", "--set",
                   "AcquisitionFrameCount=3", "--timeout", "300"},
                  1);
  EXPECT_TRUE(Contains(run.err, "(3 of 5 frames grabbed)")) << run.err;
  // When the camera's count equals the one asked for, the tool must finish after the third frame
  // and not wait for a fourth until the timeout.
  ExpectRun({"grab", "-n", "3", "--set", "AcquisitionMode=MultiFrame", "--set",
             "AcquisitionFrameCount=3"},
            0);
}

}  // namespace

// Placed after the unnamed namespace, yet in the same source file, so ExpectPattern and the using
// declarations above still apply.
TEST(Grab, ChunksReportEachFramesOwnValues) {
  TempDir dir;
  auto run = ExpectRun({"grab", "-n", "6", "--chunks", "--set", "ExposureTime=2500", "--out",
                        dir / "frames", "--json"},
                       0);
  auto json = Json::Parse(run.out);
  const auto& chunks = json["chunks"];
  ASSERT_EQ(chunks.Size(), 6u);
  // Starting from 0 makes the first stamp prove itself positive; after that each must be greater
  // than the one before, so a chunk repeated from an earlier frame fails.
  double previousStamp = 0;
  for (std::size_t k = 0; k < chunks.Size(); ++k) {
    // The ID inside the chunk data must agree with the one reported for the frame itself, which
    // ties each set of chunks to its frame.
    EXPECT_EQ(chunks[k]["ChunkFrameID"].number, chunks[k]["frameId"].number);
    EXPECT_EQ(chunks[k]["ChunkExposureTime"].number, 2500);
    EXPECT_GT(chunks[k]["ChunkTimestamp"].number, previousStamp);
    previousStamp = chunks[k]["ChunkTimestamp"].number;
  }
  // The chunks follow the image: the pictures are still the plain pattern.
  ExpectPattern(dir / "frames/frame-000001.png", 640, 480, 1, 8);

  run = ExpectRun({"grab", "-n", "2", "--chunks"}, 0);
  EXPECT_TRUE(Contains(run.out, "frame 1  ChunkTimestamp ")) << run.out;
  // Without --set the exposure is the camera's default of 10 us, unlike the 2500 of the run above.
  EXPECT_TRUE(Contains(run.out, "  ChunkExposureTime 10 us  ChunkFrameID 1\n")) << run.out;
}

// 640 x 480 Mono8 frames: 307200 bytes a buffer.
TEST(Grab, BuffersOverTheMemoryLimitAreRefusedBeforeAcquiring) {
  // 20 x 307200 = 6144000 bytes exceed 4 MiB, which is 4194304; the 10 buffers tried below take
  // 3072000 and fit.
  auto refused = ExpectRun({"grab", "-n", "1", "--buffers", "20", "--buffer-memory", "4MiB"}, 1);
  EXPECT_TRUE(Contains(refused.err,
                       "kdga: the 20 buffers would take 6144000 bytes, more than the limit of "
                       "4194304 bytes: use fewer --buffers or raise --buffer-memory\n"))
      << refused.err;
  EXPECT_FALSE(Contains(refused.err, "frames  ")) << "progress shown: " << refused.err;
  ExpectRun({"grab", "-n", "1", "--buffers", "10", "--buffer-memory", "4MiB"}, 0);
  // A size that cannot be read is a mistake on the command line, hence exit code 2 and not 1.
  ExpectRun({"grab", "-n", "1", "--buffer-memory", "lots"}, 2);
}

// The tool's pieces that need no producer: names, values, PNG files, JSON and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <KdGenericDeviceAccess/Device.h>

#include <KdSimLoader.h>
#include "FrameOutput.h"
#include "Json.h"
#include "JsonReader.h"
#include "NameSuggestions.h"
#include "PixelFormat.h"
#include "PngReader.h"
#include "PngWriter.h"
#include "ProducerDiscovery.h"
#include "Progress.h"
#include "Session.h"
#include "Text.h"
#include "ToolError.h"
#include "ToolRunner.h"
#include "ValueParsing.h"

namespace {

using kdga_test::TempDir;

// Width and WidthMax, like Height and HeightMax, share a beginning on purpose: a typed part of one
// also fits the other, so the ranking between them can be tested.
const std::vector<std::string> kCameraNames{"Width",        "WidthMax", "Height",
                                            "HeightMax",    "OffsetX",  "PixelFormat",
                                            "ExposureTime", "Gain",     "TriggerMode"};

TEST(ClosestNames, SuggestsTheNamesAUserMeant) {
  struct Case {
    const char* typed;
    std::vector<std::string> expected;
  } cases[] = {
      {"Widht", {"Width"}},               // swapped letters
      {"width", {"Width", "WidthMax"}},   // case first, then names containing it
      {"Widt", {"Width", "WidthMax"}},    // a part of two names, nearest length first
      {"Exposure", {"ExposureTime"}},     // a prefix
      {"PixelFormats", {"PixelFormat"}},  // one letter too many
      {"Zoom", {}},                       // nothing near
  };
  for (const auto& c : cases) {
    // Whole vectors are compared, so the order of the suggestions counts and an extra name fails
    // the case. "Widt" must give Width, one letter longer, before WidthMax, four letters longer.
    EXPECT_EQ(kdga::ClosestNames(c.typed, kCameraNames), c.expected) << c.typed;
  }
}

TEST(ClosestNames, StopsAtTheLimit) {
  // The four names are equally near to "e", one replaced letter away, so which two come back is
  // left open and just the limit is checked.
  EXPECT_EQ(kdga::ClosestNames("e", {"a", "b", "c", "d"}, 2).size(), 2u);
}

TEST(ValueParsing, ReadsEachKindAndRejectsTheRest) {
  EXPECT_EQ(kdga::ParseInteger("640"), 640);
  EXPECT_EQ(kdga::ParseInteger("-12"), -12);
  EXPECT_EQ(kdga::ParseInteger("0x1F"), 31);
  EXPECT_EQ(kdga::ParseInteger("010"), 10);  // not octal
  // The whole text has to be a number: a leading space, trailing letters, a bare "0x" or a value
  // beyond 64 bits gives an empty optional, not the part that could be read.
  for (const char* bad : {"", " 1", "1.5", "12a", "0x", "99999999999999999999", "abc"}) {
    EXPECT_FALSE(kdga::ParseInteger(bad)) << bad;
  }
  EXPECT_EQ(kdga::ParseFloat("1.5"), 1.5);
  EXPECT_EQ(kdga::ParseFloat("-2e3"), -2000.0);
  // The words "inf" and "nan", which strtod would read, are rejected, as are a decimal comma and a
  // number too large for a double.
  for (const char* bad : {"", "1,5", "inf", "nan", "1e999", "x"}) {
    EXPECT_FALSE(kdga::ParseFloat(bad)) << bad;
  }
  for (const char* yes : {"true", "TRUE", "1", "on", "yes"})
    EXPECT_EQ(kdga::ParseBoolean(yes), true);
  // The result is compared with false because EXPECT_FALSE would also pass for an empty optional,
  // that is, for a word that was not understood. The check of "2" below wants exactly that empty
  // optional.
  for (const char* no : {"false", "0", "Off", "no"}) EXPECT_EQ(kdga::ParseBoolean(no), false);
  EXPECT_FALSE(kdga::ParseBoolean("2"));
}

TEST(ValueParsing, TellsNumbersTooLargeForTheTypeFromBadText) {
  struct Case {
    const char* text;
    bool isInteger;
    bool outOfRange;
  } cases[] = {
      {"99999999999999999999", true, true},
      {"-99999999999999999999", true, true},
      {"0xFFFFFFFFFFFFFFFFF", true, true},
      {"12a", true, false},
      {"1e400", false, true},
      {"1e-400", false, true},
      {"1,5", false, false},
  };
  for (const auto& c : cases) {
    // The flag starts as the opposite of what is expected, so a parser that leaves it untouched
    // fails. It must be set for a number out of range and cleared for bad text.
    bool outOfRange = !c.outOfRange;
    bool parsed = c.isInteger ? kdga::ParseInteger(c.text, &outOfRange).has_value()
                              : kdga::ParseFloat(c.text, &outOfRange).has_value();
    EXPECT_FALSE(parsed) << c.text;
    EXPECT_EQ(outOfRange, c.outOfRange) << c.text;
  }
  bool outOfRange = true;
  // The smallest normal double is about 2.2e-308, and C libraries may report a range error for
  // results below it. This value is still representable, so it must parse and clear the flag,
  // while 1e-400 above counts as out of range.
  EXPECT_EQ(kdga::ParseFloat("1e-310", &outOfRange), 1e-310);  // subnormal, still a value
  EXPECT_FALSE(outOfRange);
}

// Only the first equals sign separates, so a value may hold more of them, and a value may be
// empty. A missing sign or a missing name is a usage error.
TEST(ValueParsing, SplitsAssignmentsAtTheFirstEquals) {
  auto assignment = kdga::ParseAssignment("DeviceUserID=a=b");
  EXPECT_EQ(assignment.name, "DeviceUserID");
  EXPECT_EQ(assignment.value, "a=b");
  EXPECT_EQ(kdga::ParseAssignment("Gain=").value, "");
  for (const char* bad : {"Width", "=5", ""}) {
    try {
      kdga::ParseAssignment(bad);
      // Reached only when the bad text was accepted without an exception.
      ADD_FAILURE() << bad;
    } catch (const kdga::ToolError& error) {
      EXPECT_EQ(error.ExitCode(), kdga::kExitUsage);
    }
  }
}

// The pixels of a small frame in each written format, as the camera lays them out.
std::vector<std::uint8_t> TestFrame(const kdga::PixelFormatInfo& format, std::uint32_t width,
                                    std::uint32_t height) {
  // The size comes from the tool's own layout rule: 5 x 3 pixels take 15 bytes as Mono8, 30 as
  // Mono16 and 45 as RGB8.
  std::vector<std::uint8_t> bytes(kdga::ImageBytes(width, height, format));
  // The step of 7 is odd, so values modulo 256 repeat only after 256 bytes. In the frames used
  // here, 45 bytes at most, each byte is different and a swapped or shifted one shows: byte 44 is
  // 311 - 256 = 55.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(PngWriter, WritesEachFormatSoThatItReadsBackUnchanged) {
  TempDir dir;
  for (const char* name : {"Mono8", "Mono16", "RGB8"}) {
    const auto* format = kdga::FindPixelFormat(std::string(name));
    ASSERT_NE(format, nullptr);
    auto frame = TestFrame(*format, 5, 3);  // odd width: no row padding may creep in
    std::string path = dir / (std::string(name) + ".png");
    // The image passed in points into frame and carries its size, so frame has to stay alive and
    // unresized during the call.
    kdga::WritePng(path, {5, 3, format, frame.data(), frame.size()});
    auto image = kdga_test::ReadPng(path);
    EXPECT_EQ(image.width, 5u) << name;
    EXPECT_EQ(image.height, 3u) << name;
    EXPECT_EQ(image.channels, format->channels) << name;
    EXPECT_EQ(image.bitDepth, format->bitDepth) << name;
    EXPECT_EQ(image.pixels, frame) << name;  // Mono16: little-endian samples survive
  }
}

// Small frames whose PNG pixels are worked out by hand: packed bit orders, the Bayer phase and
// the chroma order are where a wrong conversion shows.
TEST(PngWriter, WritesOtherFormatsConvertedByTheLibrary) {
  TempDir dir;
  struct Case {
    const char* format;
    std::uint32_t width, height;
    // Mono12p traced: the low 12 bits of BC 3A are 0xABC, and the 3 left over joins 0x12 to give
    // 0x123. Shifted up by 4 they become 0xABC0 and 0x1230, stored low byte first as C0 AB 30 12.
    std::vector<std::uint8_t> frame;
    int channels, bitDepth;
    // Mono10 has 6 spare bits: 0x03FF shifted up by 6 is 0xFFC0, and 0x0201 becomes 0x8040. The
    // YCbCr pixel with Y = 100 gives R = 170.1, G = 64.3 and B = 100, rounded to 170, 64, 100.
    std::vector<std::uint8_t> pixels;  // 16-bit samples little-endian
  } cases[] = {
      // 0xABC and 0x123 in one little-endian bit stream, aligned to the top bit.
      {"Mono12p", 2, 1, {0xBC, 0x3A, 0x12}, 1, 16, {0xC0, 0xAB, 0x30, 0x12}},
      {"Mono10", 2, 1, {0xFF, 0x03, 0x01, 0x02}, 1, 16, {0xC0, 0xFF, 0x40, 0x80}},
      {"Coord3D_C16", 1, 1, {0x34, 0x12}, 1, 16, {0x34, 0x12}},
      // Red 10, green 20 and 30, blue 40; the mirrored border gives every pixel all four.
      {"BayerRG8", 2, 2, {10, 20, 30, 40}, 3, 8, {10, 25, 40, 10, 20, 40, 10, 30, 40, 10, 25, 40}},
      {"BayerBG8", 2, 2, {10, 20, 30, 40}, 3, 8, {40, 25, 10, 40, 20, 10, 40, 30, 10, 40, 25, 10}},
      // Y0 Cb Y1 Cr with Cr' = 50: R = Y + 70.1, G = Y - 35.7, B = Y.
      {"YCbCr422_8", 2, 1, {100, 128, 50, 178}, 3, 8, {170, 64, 100, 120, 14, 50}},
      {"BGR8", 1, 1, {1, 2, 3}, 3, 8, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    const auto* format = kdga::FindPixelFormat(std::string(c.format));
    ASSERT_NE(format, nullptr) << c.format;
    std::string path = dir / (std::string(c.format) + ".png");
    kdga::WritePng(path, {c.width, c.height, format, c.frame.data(), c.frame.size()});
    // Reading the file back through libpng checks the writer against a separate decoder. The
    // reader returns 16-bit samples little-endian, which is why the expected bytes are written
    // that way.
    auto image = kdga_test::ReadPng(path);
    EXPECT_EQ(image.width, c.width) << c.format;
    EXPECT_EQ(image.height, c.height) << c.format;
    EXPECT_EQ(image.channels, c.channels) << c.format;
    EXPECT_EQ(image.bitDepth, c.bitDepth) << c.format;
    EXPECT_EQ(image.pixels, c.pixels) << c.format;
  }
}

TEST(PngWriter, RefusesWhatItCannotWrite) {
  TempDir dir;
  const auto* mono8 = kdga::FindPixelFormat(std::string("Mono8"));
  // Ten bytes are too few for some cases and plenty for others. Mono8 at 4 x 4 needs 16; Mono12p
  // at 7 x 1 needs 84 bits, rounded up to 11 bytes. BayerRG8 at 1 x 2 needs just 2, so it gets
  // past the size check to the converter.
  std::vector<std::uint8_t> frame(10);
  struct Case {
    const char* what;
    kdga::ImageView image;
    const char* message;
  } cases[] = {
      {"short frame", {4, 4, mono8, frame.data(), frame.size()}, "holds 10 bytes"},
      {"no size", {0, 4, mono8, frame.data(), frame.size()}, "no size"},
      {"short packed frame",
       {7, 1, kdga::FindPixelFormat(std::string("Mono12p")), frame.data(), frame.size()},
       "holds 10 bytes, 7 x 1 Mono12p needs 11"},
      {"point cloud",
       {2, 2, kdga::FindPixelFormat(std::string("Coord3D_ABC32f")), frame.data(), frame.size()},
       "'Coord3D_ABC32f' as PNG"},
      {"unknown format", {2, 2, nullptr, frame.data(), frame.size()}, "'unknown' as PNG"},
      {"refused by the converter",
       {1, 2, kdga::FindPixelFormat(std::string("BayerRG8")), frame.data(), frame.size()},
       "cannot convert this 1 x 2 BayerRG8 frame"},
  };
  for (const auto& c : cases) {
    std::string path = dir / "refused.png";
    try {
      kdga::WritePng(path, c.image);
      ADD_FAILURE() << c.what;
    } catch (const kdga::ToolError& error) {
      // The text tells which check refused the image. The point cloud is also short of data, with
      // three 32-bit floats per pixel, yet its format has to be the reason given.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
    // The same path serves each case, so a file left by one refusal would also fail the cases
    // after it.
    EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
  }
}

TEST(PixelFormat, NamesCodesAndKnowsWhatPngTakes) {
  EXPECT_EQ(kdga::PixelFormatName(0x01100007), "Mono16");
  // A code without a known name prints as its hexadecimal value, so the user still sees what the
  // camera sent.
  EXPECT_EQ(kdga::PixelFormatName(0x12345678), "0x12345678");
  EXPECT_EQ(kdga::PixelFormatName(0x01080009), "BayerRG8");
  EXPECT_EQ(kdga::FindPixelFormat(std::string("NoSuchFormat")), nullptr);
  EXPECT_FALSE(kdga::WritableAsPng(nullptr));
  // The PNG each format becomes: grey keeps more than 8 bits in 16, colour and Bayer are RGB8.
  struct Case {
    const char* name;
    int channels, bitDepth;
  } cases[] = {{"Mono8", 1, 8},         {"Mono12", 1, 16},       {"Mono10p", 1, 16},
               {"Mono12Packed", 1, 16}, {"Confidence8", 1, 8},   {"Coord3D_C16", 1, 16},
               {"RGB8", 3, 8},          {"BGRa8", 3, 8},         {"BayerGB12p", 3, 8},
               {"YUV422_8_UYVY", 3, 8}, {"Coord3D_ABC32f", 0, 0}};
  for (const auto& c : cases) {
    const auto* format = kdga::FindPixelFormat(std::string(c.name));
    ASSERT_NE(format, nullptr) << c.name;
    // Pointers are compared, not contents: looking up by name and by code must lead to the same
    // entry.
    EXPECT_EQ(kdga::FindPixelFormat(format->code), format) << c.name;
    EXPECT_EQ(format->channels, c.channels) << c.name;
    EXPECT_EQ(kdga::WritableAsPng(format), c.channels > 0) << c.name;
    // Zero channels marks a format that has no PNG form, and its bit depth is then not checked.
    if (c.channels > 0) {
      EXPECT_EQ(format->bitDepth, c.bitDepth) << c.name;
    }
  }
}

// The extension decides, in either letter case: a .png name holds a single picture, while a folder
// takes every frame. Prepare creates the folder and checks the destination before any frame is
// written.
TEST(FrameOutput, PngNameIsOneFileAnythingElseAFolder) {
  TempDir dir;
  EXPECT_FALSE(kdga::FrameOutput("frame.png").EveryFrame());
  EXPECT_FALSE(kdga::FrameOutput("FRAME.PNG").EveryFrame());
  kdga::FrameOutput folder(dir / "frames/");
  EXPECT_TRUE(folder.EveryFrame());
  folder.Prepare(false);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "frames"));
  // The frame number is padded with zeros to six digits, so that names sort in frame order.
  EXPECT_EQ(std::filesystem::path(folder.FrameFile(42)).filename(), "frame-000042.png");
  // A folder is created for frames/ above, but the missing parent of a single picture is an error.
  EXPECT_THROW(kdga::FrameOutput(dir / "missing/frame.png").Prepare(false), kdga::ToolError);
  // The check leaves nothing behind: no probe file, no empty picture.
  kdga::FrameOutput(dir / "frame.png").Prepare(false);
  EXPECT_FALSE(std::filesystem::exists(dir / "frame.png"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "frames"));
}

// What an earlier grab wrote is kept unless the user asks to replace it.
TEST(FrameOutput, RefusesOtherExtensionsAndEarlierPicturesWithoutOverwrite) {
  TempDir dir;
  std::filesystem::create_directories(dir / "frames");
  std::ofstream(dir / "frames/frame-000001.png") << "earlier";
  std::ofstream(dir / "last.png") << "earlier";
  struct Case {
    std::string path;
    bool overwrite;
    const char* message;  // nullptr: accepted
    int exitCode;
  } cases[] = {
      {dir / "x.jpg", true, "pictures are PNG files", kdga::kExitUsage},
      {dir / "frames", false, "already holds frames (frame-000001.png); use --overwrite",
       kdga::kExitError},
      {dir / "last.png", false, "exists; use --overwrite", kdga::kExitError},
      {dir / "frames", true, nullptr, 0},
      {dir / "last.png", true, nullptr, 0},
      {dir / "x.d/", false, nullptr, 0},
  };
  // The cases share one scratch folder and run in order, so a refused Prepare must leave the
  // earlier pictures for the later cases. "x.d/" is accepted despite its extension because the
  // trailing slash makes it a folder.
  for (const auto& c : cases) {
    try {
      kdga::FrameOutput(c.path).Prepare(c.overwrite);
      EXPECT_EQ(c.message, nullptr) << c.path;
    } catch (const kdga::ToolError& error) {
      // The assertion leaves the test when an accepted case throws, before the null message could
      // reach find.
      ASSERT_NE(c.message, nullptr) << c.path << ": " << error.what();
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_EQ(error.ExitCode(), c.exitCode) << c.path;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));
  // Prepare with overwrite has already accepted this file, yet its text must still be there:
  // preparing does not truncate or delete the old picture.
  std::ifstream kept(dir / "last.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
}

TEST(Json, WriterOutputParsesBackWithEveryKindOfValue) {
  std::ostringstream out;
  {
    // The inner scope destroys the writer before the text is read from out.
    kdga::JsonWriter json(out);
    json.BeginObject()
        .Member("text", std::string("quote \" backslash \\ tab \t newline \n"))
        .Member("count", std::uint64_t{18446744073709551615u})
        .Member("negative", std::int64_t{-5})
        .Member("ratio", 0.1)
        .Member("flag", true);
    json.Key("none").Null();
    json.Key("empty").BeginArray().EndArray();
    // Values of different kinds in one array exercise the separators: the result is [1, "two",
    // {}], so index 1 below is the string.
    json.Key("list").BeginArray().Int(1).String("two").BeginObject().EndObject().EndArray();
    json.EndObject();
  }
  auto parsed = kdga_test::Json::Parse(out.str());
  EXPECT_EQ(parsed["text"].text, "quote \" backslash \\ tab \t newline \n");
  // As a double this literal rounds to 2^64, so the comparison shows that the count stayed
  // positive and large, not that its last digits are exact.
  EXPECT_EQ(parsed["count"].number, 18446744073709551615.0);
  EXPECT_EQ(parsed["negative"].number, -5);
  EXPECT_EQ(parsed["ratio"].number, 0.1);
  EXPECT_TRUE(parsed["flag"].boolean);
  EXPECT_TRUE(parsed["none"].IsNull());
  EXPECT_EQ(parsed["empty"].Size(), 0u);
  EXPECT_EQ(parsed["list"][1].text, "two");
  EXPECT_NE(out.str().find("\"ratio\": 0.1,"), std::string::npos) << "shortest form";
}

TEST(SearchPath, ListsProducersPerEntrySortedAndSkipsTheRest) {
  TempDir dir;
  std::filesystem::create_directories(dir / "a");
  for (const char* name : {"a/Zeta.cti", "a/alpha.CTI", "a/readme.txt", "direct.cti"}) {
    std::ofstream(dir / name) << "x";
  }
  std::filesystem::create_directories(dir / "a/sub.cti");  // a folder is no producer
  // The / operator binds tighter than +, so each path is built before the colons join them. The
  // double colon makes an empty entry, which is skipped: three entries come back, not four.
  auto entries =
      kdga::ScanSearchPath(dir / "a" + "::" + dir / "missing" + ":" + dir / "direct.cti");
  ASSERT_EQ(entries.size(), 3u);
  // Names sort by byte value, so "Zeta" comes before "alpha", and the extension matches in either
  // case. The text file and the folder sub.cti are left out.
  EXPECT_EQ(entries[0].producers,
            (std::vector<std::string>{dir / "a/Zeta.cti", dir / "a/alpha.CTI"}));
  // A missing folder keeps its place in the list, marked as not existing, rather than being
  // dropped.
  EXPECT_FALSE(entries[1].exists);
  EXPECT_TRUE(entries[1].producers.empty());
  EXPECT_EQ(entries[2].producers, std::vector<std::string>{dir / "direct.cti"});
}

TEST(SearchPath, CandidatesAreTheOptionElseTheVariableElseTheInstalledElseTheBundledOne) {
  kdga::ProducerSearch search;
  search.variableName = "GENICAM_GENTL64_PATH";
  search.bundled = "/bundled.cti";
  // The lambda holds search by reference, so each call sees the changes made to it since the last
  // one. It joins path and reason to check both at once.
  const auto paths = [&](const std::optional<std::string>& option) {
    std::vector<std::string> list;
    for (const auto& candidate : kdga::ProducerCandidates(option, search))
      list.push_back(candidate.path + " " + candidate.reason);
    return list;
  };
  EXPECT_EQ(paths(std::string("/given.cti")), std::vector<std::string>{"/given.cti --producer"});
  EXPECT_EQ(paths(std::nullopt), std::vector<std::string>{"/bundled.cti bundled"});
  // The installed producer folder stands in for an unset variable, ahead of the bundled one.
  search.installed = {"/lib/producers", true, {"/lib/producers/Gev.cti", "/lib/producers/Sim.cti"}};
  EXPECT_EQ(paths(std::nullopt), (std::vector<std::string>{"/lib/producers/Gev.cti installed",
                                                           "/lib/producers/Sim.cti installed"}));
  // The installed folder is still filled in, so this shows that the variable goes before it. The
  // entry without producers adds no candidate, and both files of the other are kept in order.
  search.variableValue = "/empty:/cam";
  search.searchPath = {{"/empty", true, {}}, {"/cam", true, {"/cam/a.cti", "/cam/b.cti"}}};
  EXPECT_EQ(paths(std::nullopt), (std::vector<std::string>{"/cam/a.cti GENICAM_GENTL64_PATH",
                                                           "/cam/b.cti GENICAM_GENTL64_PATH"}));
  // Set but without a producer: an error, never the simulated camera in its place.
  for (const char* value : {"/empty", ""}) {
    // Installed and bundled producers are both still available here, so the exception shows that a
    // set variable blocks the fallback to them.
    search.variableValue = value;
    search.searchPath = {{"/empty", true, {}}};
    EXPECT_THROW(kdga::ProducerCandidates(std::nullopt, search), kdga::ToolError) << value;
  }
  // The sources are cleared one by one because any that remained could supply a candidate. With
  // none left, the search throws instead of returning an empty list.
  search.variableValue.reset();
  search.searchPath.clear();
  search.installed = {};
  search.bundled.reset();
  EXPECT_THROW(kdga::ProducerCandidates(std::nullopt, search), kdga::ToolError);
}

TEST(Text, NumbersPrintShortAndPlain) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{1000000, "1000000"},
               {-5, "-5"},
               {0.1, "0.1"},
               {12.5, "12.5"},
               {1.0 / 3, "0.3333333333333333"},
               {1e20, "1e+20"},
               {2.5e-7, "2.5e-07"}};
  // The expected texts are the shortest that read back as the same double: 0.1 stays 0.1, while
  // 1.0 / 3 needs 16 digits. Very large or small values switch to an exponent.
  for (const auto& c : cases) EXPECT_EQ(kdga::FormatDouble(c.value), c.text) << c.text;
}

TEST(Text, RoundedMeasuresPrintWithOnlyTheirDecimals) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{16070.9, 1, "16070.9"},       {160709.0 / 10.0000001, 1, "16070.9"},
               {0.1 + 0.2, 3, "0.3"},         {12.3456, 3, "12.346"},
               {5000.0 / 0.3111, 1, "16072"}, {2.0049999, 2, "2"}};
  for (const auto& c : cases) {
    // Rounding comes first, then the shortest text, so trailing zeros vanish: 5000 / 0.3111 is
    // about 16072.003, which rounds to 16072.0 and prints as 16072.
    EXPECT_EQ(kdga::FormatDouble(kdga::RoundToDecimals(c.value, c.decimals)), c.text) << c.text;
  }
}

TEST(Progress, LineShowsCountsRateAndBar) {
  // In the order the line below shows them: 50 frames, 2 incomplete, 1 lost. Over 2.0 seconds that
  // is 50 / 2 = 25.0 fps.
  kdga::FrameCounts counts{50, 2, 1};
  EXPECT_EQ(kdga::Progress::Line(100, counts, 2.0, false),
            "50/100 frames  25.0 fps  lost 1  incomplete 2");
  // A total of 0 means no known end, so both the "/total" part and the bar are left out although
  // the bar is asked for. Zero seconds gives 0.0 fps, not a division by zero.
  EXPECT_EQ(kdga::Progress::Line(0, counts, 0.0, true), "50 frames  0.0 fps  lost 1  incomplete 2");
  std::string bar = kdga::Progress::Line(100, counts, 2.0, true);
  // The bar is 30 characters between two brackets, 32 in all; 50 of 100 frames fill 15 of them.
  EXPECT_EQ(bar.substr(0, 32), "[###############...............]");
}

// A producer whose version text is no number gives no user-defined name; --device then finds a
// camera by the DeviceUserID of its remote device, and leaves it closed for the command.
TEST(SessionDevice, MatchesTheRemoteDeviceUserIDWhenTheProducerGivesNoName) {
  kdsim::Control sim(KDGA_SIM_PRODUCER);
  // The texts are set before the session opens, so it meets them from the start. The inner scope
  // then ends the session before the final reset.
  sim.Reset();
  ASSERT_EQ(sim.SetInfoText(3, "Vendor-Version"), 0);             // TL_INFO_VERSION
  ASSERT_EQ(sim.SetDeviceInfoText("SimDev1", 6, "left-cam"), 0);  // its user-name register
  {
    kdga::Session session(KDGA_SIM_PRODUCER);
    const auto choice = session.FindDevice(std::string("left-cam"));
    ASSERT_NE(choice.device, nullptr);
    EXPECT_EQ(choice.device->GetID(), "SimDev1");
    // With no user-defined name on the device, the match above must have come from the remote
    // device's DeviceUserID.
    EXPECT_EQ(choice.device->GetUserDefinedName(), std::nullopt);  // not by that name
    EXPECT_FALSE(choice.device->IsOpen());
    // An unmatched name is an error; the session does not settle for another camera that happens
    // to be there.
    EXPECT_THROW(session.FindDevice(std::string("right-cam")), kdga::ToolError);
  }
  sim.Reset();
}

}  // namespace

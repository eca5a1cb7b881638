// kdga features, get, set and exec over a camera with a known description
// (DescribedProducer.cti, fixtures/Camera.xml): what is printed and the errors a user meets.
#include <fstream>

#include "CliFixture.h"

namespace {

using kdga_test::Contains;
using kdga_test::Json;

// Puts the producer choice in front of the subcommand: {"get", "Width"} becomes --producer, the
// path, get, Width. The list is taken by value, so the caller's own stays as it was.
std::vector<std::string> OnCamera(std::vector<std::string> args) {
  args.insert(args.begin(), {"--producer", KDGA_DESCRIBED_PRODUCER});
  return args;
}

// The camera's registers live in the memory of the process that loads the producer, and loading
// sets them anew. A value set in one run is therefore gone in the next, and tests can run in any
// order.
kdga_test::ToolRun RunOnCamera(const std::vector<std::string>& args, int exitCode) {
  return kdga_test::ExpectRun(OnCamera(args), exitCode);
}

// Searches depth first and returns the first node of that name, or null if there is none. The
// pointer leads into the given tree, so the parsed document must be kept in a variable for as long
// as the node is used.
const Json* FindNode(const Json& nodes, const std::string& name) {
  for (const auto& node : nodes.items) {
    if (node["name"].text == name) return &node;
    // Only nodes with a list of children are entered; a feature that holds no others ends the
    // search on its branch.
    if (node.Has("children")) {
      if (const Json* found = FindNode(node["children"], name)) return found;
    }
  }
  return nullptr;
}

// Runs at guru level because ReverseX is hidden below it. The expected lines fix the layout too:
// two spaces of indent for each level, then 18 columns for the name and 13 for the kind, so Width
// is followed by 13 spaces.
TEST(DescribedFeatures, TreeShowsCategoriesKindsAccessAndValues) {
  auto run = RunOnCamera({"features", "--visibility", "guru"}, 0);
  for (const char* line : {
           "Root\n",
           "  DeviceControl\n",
           "    DeviceVendorName  string       RO  KdTest\n",
           "    SoftwareKey       integer      WO  (write-only)\n",
           "    PayloadSize       integer      RO  (read failed)\n",
           "  ImageFormatControl\n",
           "    Width             integer      RW  640\n",
           "    WidthMax          integer      RO  4096\n",
           "    PixelFormat       enumeration  RW  Mono8  {Mono8, Mono16, RGB8}\n",
           "    ReverseX          boolean      RW  false\n",
           "    Binning           integer      NA  (not available)\n",
           "    ExposureTime      float        RW  5000 us\n",
           "    TriggerSoftware   command      RW  (command)\n",
       }) {
    // Each line is searched on its own, so neither the order of the features nor extra ones in the
    // description matter here.
    EXPECT_TRUE(Contains(run.out, line)) << line << "in:\n" << run.out;
  }
  EXPECT_FALSE(Contains(run.out, "WidthReg")) << "registers are no features to show";
  EXPECT_FALSE(Contains(run.out, "Zero")) << "nodes outside the categories are internal";
}

// A value the producer refuses to read is shown as failed, never as the 0 the library gives.
TEST(DescribedFeatures, FailedReadIsShownAsFailedAndGetExitsOne) {
  // One failed read gives exit code 1 but does not hide the values that could be read.
  auto text = RunOnCamera({"get", "Width", "PayloadSize"}, 1);
  EXPECT_EQ(text.out, "Width = 640\nPayloadSize = (read failed)\n");

  // The failing name comes first this time, which shows that the command goes on to Width after
  // the failure.
  auto json = Json::Parse(RunOnCamera({"get", "PayloadSize", "Width", "--json"}, 1).out);
  EXPECT_TRUE(json["PayloadSize"]["value"].IsNull());
  EXPECT_EQ(json["PayloadSize"]["error"].text, "read failed");
  EXPECT_EQ(json["Width"]["value"].number, 640);
  // The error member exists only on a feature that failed, so its presence alone tells the two
  // apart.
  EXPECT_FALSE(json["Width"].Has("error"));

  // The tree exits with 0 despite the same failed read: get was asked for that very value, while
  // the tree only surveys what is there.
  auto tree = Json::Parse(RunOnCamera({"features", "--json"}, 0).out);
  const Json* payload = FindNode(tree["features"], "PayloadSize");
  // An ASSERT, not an EXPECT, since the next lines follow the pointer and the test has to end here
  // if it is null.
  ASSERT_NE(payload, nullptr);
  EXPECT_TRUE((*payload)["value"].IsNull());
  EXPECT_EQ((*payload)["error"].text, "read failed");
}

// Levels are cumulative: expert also shows what a beginner sees, and guru shows all three features
// checked here.
TEST(DescribedFeatures, VisibilityHidesDeeperLevels) {
  struct Case {
    const char* level;
    bool exposureShown;  // Expert
    bool reverseShown;   // Guru
  } cases[] = {{"beginner", false, false}, {"expert", true, false}, {"guru", true, true}};
  for (const auto& c : cases) {
    auto run = RunOnCamera({"features", "--visibility", c.level}, 0);
    EXPECT_EQ(Contains(run.out, "ExposureTime"), c.exposureShown) << c.level;
    EXPECT_EQ(Contains(run.out, "ReverseX"), c.reverseShown) << c.level;
    // The space after the name keeps WidthMax from passing for Width.
    EXPECT_TRUE(Contains(run.out, "Width ")) << c.level;
  }
}

TEST(DescribedFeatures, JsonTreeCarriesTypedValuesAndLimits) {
  auto json = Json::Parse(RunOnCamera({"features", "--visibility", "guru", "--json"}, 0).out);
  // The list holds the root category alone; all other features hang below it, which is why the
  // checks use FindNode.
  ASSERT_EQ(json["features"].Size(), 1u);
  EXPECT_EQ(json["features"][0]["name"].text, "Root");
  EXPECT_EQ(json["features"][0]["kind"].text, "category");
  const Json* width = FindNode(json["features"], "Width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ((*width)["displayName"].text, "Image Width");
  EXPECT_EQ((*width)["value"].number, 640);
  // With a minimum of 16 and a step of 16 up to 4096, the valid widths are the multiples of 16.
  // ErrorsNameTheProblem relies on the same limits.
  EXPECT_EQ((*width)["min"].number, 16);
  EXPECT_EQ((*width)["max"].number, 4096);
  EXPECT_EQ((*width)["inc"].number, 16);
  const Json* exposure = FindNode(json["features"], "ExposureTime");
  ASSERT_NE(exposure, nullptr);
  // The number and its unit are separate members here, where the plain output joins them as "5000
  // us".
  EXPECT_EQ((*exposure)["value"].number, 5000);
  EXPECT_EQ((*exposure)["unit"].text, "us");
  EXPECT_EQ((*exposure)["visibility"].text, "expert");
  const Json* format = FindNode(json["features"], "PixelFormat");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ((*format)["entries"].Size(), 3u) << "BayerRG8 is not available";
  const Json* reverse = FindNode(json["features"], "ReverseX");
  ASSERT_NE(reverse, nullptr);
  // The type is checked as well as the presence, because the text "false" would be a string and
  // not a JSON boolean.
  EXPECT_EQ((*reverse)["value"].type, Json::Type::Bool);
  // A feature that cannot be read says why in place of a value, with the words the plain tree puts
  // in brackets.
  EXPECT_EQ((*FindNode(json["features"], "SoftwareKey"))["unavailable"].text, "write-only");
  EXPECT_EQ((*width)["toolTip"].text, "Width of the image in pixels");
  EXPECT_EQ((*exposure)["description"].text, "Time the sensor integrates light");
  // A missing tooltip leaves the member out instead of giving an empty one. The description then
  // takes its place in the --describe output tested below.
  EXPECT_FALSE(exposure->Has("toolTip"));
  // No bound is null, not the type's extreme (-9223372036854775808, 1.797e308).
  for (const char* name : {"FrameCount", "Gain"}) {
    const Json* unbounded = FindNode(json["features"], name);
    ASSERT_NE(unbounded, nullptr) << name;
    EXPECT_TRUE((*unbounded)["min"].IsNull()) << name;
    EXPECT_TRUE((*unbounded)["max"].IsNull()) << name;
  }
}

TEST(DescribedFeatures, DescribeShowsTooltipElseDescriptionUnderEachFeature) {
  auto run = RunOnCamera({"features", "--visibility", "guru", "--describe"}, 0);
  // The searched text runs across the line break, so the help must stand directly under its
  // feature. It is indented by 8 spaces, four more than the feature itself.
  EXPECT_TRUE(Contains(run.out, "RW  640\n        Width of the image in pixels\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "5000 us\n        Time the sensor integrates light\n")) << run.out;
  auto plain = RunOnCamera({"features", "--visibility", "guru"}, 0);
  EXPECT_FALSE(Contains(plain.out, "Width of the image")) << plain.out;
}

// Thousands of nested categories must not exhaust the stack: the tree stops opening them.
TEST(DescribedFeatures, DeeplyNestedCategoriesAreCutWithANote) {
  kdga_test::TempDir dir;
  // Far above the limit of 64 levels, so that a walk without the limit would really go 20000 calls
  // deep.
  constexpr int kDepth = 20000;
  std::ofstream xml(dir / "deep.xml");
  xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<RegisterDescription ModelName=\"Deep\" VendorName=\"KdTest\" "
         "StandardNameSpace=\"None\" SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" "
         "SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" MinorVersion=\"0\" "
         "SubMinorVersion=\"0\" ProductGuid=\"8d7e3b0a-41c2-4f7e-9d55-6a0f2c1b0003\" "
         "VersionGuid=\"8d7e3b0a-41c2-4f7e-9d55-6a0f2c1b0004\" "
         "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
         "<Category Name=\"Root\"><pFeature>C1</pFeature></Category>\n";
  // Writes C1 to C19999, each holding only the next one. The last category, C20000, is written
  // after the loop because it holds the integer Leaf instead.
  for (int i = 1; i < kDepth; ++i) {
    xml << "<Category Name=\"C" << i << "\"><pFeature>C" << i + 1 << "</pFeature></Category>\n";
  }
  xml << "<Category Name=\"C" << kDepth << "\"><pFeature>Leaf</pFeature></Category>\n"
      << "<Integer Name=\"Leaf\"><Value>7</Value></Integer>\n</RegisterDescription>\n";
  // Closing writes out what is still buffered; otherwise the tool could read a description that is
  // cut off.
  xml.close();
  std::map<std::string, std::optional<std::string>> env{{"KDGA_DESCRIBED_XML", dir / "deep.xml"}};
  // Both output forms are run, as each has to stop at the limit and still succeed.
  for (bool json : {false, true}) {
    std::vector<std::string> args = OnCamera({"features"});
    if (json) args.push_back("--json");
    auto run = kdga_test::ExpectRun(args, 0, env);
    // The full text is compared: the note comes once, and on standard error, so the JSON stays
    // readable.
    EXPECT_EQ(run.err, "kdga: note: categories nested deeper than 64 levels are not opened\n");
    if (json) {
      EXPECT_EQ(Json::Parse(run.out)["features"][0]["name"].text, "Root");
    } else {
      // C64 has 64 categories above it: it is shown, but what it holds is not.
      EXPECT_TRUE(Contains(run.out, "\n" + std::string(2 * 64, ' ') + "C64\n")) << run.out;
      EXPECT_FALSE(Contains(run.out, "C65\n"));
    }
  }
}

TEST(DescribedFeatures, GetPrintsValuesWithUnits) {
  auto run = RunOnCamera({"get", "Width", "ExposureTime", "PixelFormat", "DeviceVendorName"}, 0);
  // Values come in the order they were asked for, and a unit follows only where the feature has
  // one.
  EXPECT_EQ(
      run.out,
      "Width = 640\nExposureTime = 5000 us\nPixelFormat = Mono8\nDeviceVendorName = KdTest\n");
  auto json = Json::Parse(RunOnCamera({"get", "Width", "ReverseX", "--json"}, 0).out);
  EXPECT_EQ(json["Width"]["kind"].text, "integer");
  EXPECT_EQ(json["Width"]["access"].text, "RW");
  EXPECT_EQ(json["Width"]["max"].number, 4096);
  EXPECT_FALSE(json["ReverseX"]["value"].boolean);
}

TEST(DescribedFeatures, SetWritesEachKindAndReadsItBack) {
  // Covers the other spellings a user may type: 0x100 is hexadecimal for 256, and "on" means true.
  // The output shows the value read back from the camera, not the text that was typed.
  auto run = RunOnCamera({"set", "Width=320", "Height=0x100", "PixelFormat=RGB8",
                          "ExposureTime=12.5", "ReverseX=on", "SoftwareKey=7"},
                         0);
  EXPECT_EQ(run.out,
            "Width = 320\nHeight = 256\nPixelFormat = RGB8\nExposureTime = 12.5 us\n"
            "ReverseX = true\n");  // a write-only feature is not read back
  // A command has no value to read back, so the output only confirms that it ran.
  EXPECT_EQ(RunOnCamera({"exec", "TriggerSoftware"}, 0).out, "executed TriggerSoftware\n");
}

TEST(DescribedFeatures, ErrorsNameTheProblem) {
  // The numbers sit just past a rule. 8192 is above the maximum of 4096. 100 is in range but falls
  // between the steps 96 and 112. 1e-400 is too small for a double and must be refused, not turned
  // into 0, while 1e999 is too large for one.
  struct Case {
    std::vector<std::string> args;
    // The complete error text after "kdga: ", including its line break, so a changed word or an
    // added hint fails the test.
    std::string message;
  } cases[] = {
      {{"get", "Widht"}, "unknown feature 'Widht' on the remote device; closest: Width\n"},
      {{"get", "Exposure"},
       "unknown feature 'Exposure' on the remote device; closest: ExposureTime\n"},
      {{"get", "SoftwareKey"}, "feature 'SoftwareKey' has no value to read (write-only)\n"},
      {{"get", "TriggerSoftware"}, "feature 'TriggerSoftware' has no value to read (command)\n"},
      {{"set", "WidthMax=8"}, "feature 'WidthMax' is not writable (read-only)\n"},
      {{"set", "DeviceVendorName=x"}, "feature 'DeviceVendorName' is not writable (read-only)\n"},
      {{"set", "Binning=2"}, "feature 'Binning' is not writable (not available)\n"},
      {{"set", "Width=8192"},
       "value 8192 for 'Width' is out of range: 16 to 4096 in steps of 16\n"},
      {{"set", "Width=100"}, "value 100 for 'Width' is not on a step: 16 to 4096 in steps of 16\n"},
      {{"set", "ExposureTime=5"}, "value 5 for 'ExposureTime' is out of range: 10 to 1000000\n"},
      {{"set", "Width=99999999999999999999"},
       "bad value '99999999999999999999' for the integer feature 'Width': out of the 64-bit "
       "integer range\n"},
      {{"set", "ExposureTime=1e-400"},
       "bad value '1e-400' for the float feature 'ExposureTime': out of the 64-bit "
       "floating-point range\n"},
      {{"set", "Gain=1e999"},
       "bad value '1e999' for the float feature 'Gain': out of the 64-bit floating-point range\n"},
      {{"set", "Width=wide"},
       "bad value 'wide' for the integer feature 'Width': expected a whole number\n"},
      {{"set", "ExposureTime=fast"},
       "bad value 'fast' for the float feature 'ExposureTime': expected a number\n"},
      {{"set", "ReverseX=maybe"},
       "bad value 'maybe' for the boolean feature 'ReverseX': expected true or false\n"},
      {{"set", "PixelFormat=BayerRG8"},
       "bad value 'BayerRG8' for the enumeration feature 'PixelFormat': entries: Mono8, Mono16, "
       "RGB8\n"},
      {{"set", "TriggerSoftware=1"},
       "'TriggerSoftware' is a command: run it with kdga exec TriggerSoftware\n"},
      {{"set", "ImageFormatControl=1"},
       "'ImageFormatControl' is a feature of kind category and holds no value\n"},
      {{"exec", "Width"}, "'Width' is a feature of kind integer, not a command\n"},
      {{"grab"}, "the device 'CamDev' has no data stream\n"},
  };
  // All of these exit with 1, not 2: the command line is well formed, and only the camera's
  // description shows that it cannot be done. For grab the reason is that the producer reports no
  // data streams.
  for (const auto& c : cases) {
    auto run = RunOnCamera(c.args, 1);
    EXPECT_EQ(run.err, "kdga: " + c.message) << c.args[0] << " " << c.args.back();
  }
}

// The producer answers a URL of size 0 for every port but the camera's. The tool has to take that
// as "no features" and exit with 0, not report a failure.
TEST(DescribedFeatures, OtherModulesWithoutDescriptionsHaveNoFeatures) {
  for (const char* module : {"system", "interface", "device"}) {
    auto run = RunOnCamera({"features", "--module", module}, 0);
    EXPECT_TRUE(Contains(run.out, "has no features")) << module << ": " << run.out;
  }
}

}  // namespace

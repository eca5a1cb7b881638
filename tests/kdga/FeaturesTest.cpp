// kdga features, get, set and exec on the simulated camera (the errors a user meets are in
// DescribedFeaturesTest.cpp, over a description of known content).
#include "CliFixture.h"

namespace {

using kdga_test::Contains;
using kdga_test::ExpectRun;
using kdga_test::Json;
using kdga_test::RunJson;

// Depth-first search of a features --json tree.
const Json* FindNode(const Json& nodes, const std::string& name) {
  // A node is compared before its children, so the first match in document order wins. The result
  // points into the tree passed in, which must outlive it.
  for (const auto& node : nodes.items) {
    // Each node needs a name, as the lookup throws std::out_of_range without one; children are
    // optional and therefore asked for with Has first.
    if (node["name"].text == name) return &node;
    if (node.Has("children")) {
      if (const Json* found = FindNode(node["children"], name)) return found;
    }
  }
  // Null tells the caller one level up to go on with the next sibling; at the top it means that no
  // node has the name, so tests assert on it before they dereference.
  return nullptr;
}

// Listing nothing is a success with exit code 0, in text and in JSON, while asking for a named
// feature that is not there ends with exit code 1.
TEST(NoFeatures, ModuleWithoutDescriptionReportsItCleanly) {
  const std::string empty = KDGA_EMPTY_PRODUCER;
  auto tree = ExpectRun({"--producer", empty, "features", "--module", "system"}, 0);
  EXPECT_EQ(tree.out, "the system has no features\n");
  auto json = Json::Parse(
      ExpectRun({"--producer", empty, "features", "--module", "system", "--json"}, 0).out);
  // The features member must be present even when empty: a missing one would throw here instead of
  // giving size 0.
  EXPECT_EQ(json["features"].Size(), 0u);
  auto get = ExpectRun({"--producer", empty, "get", "--module", "system", "TLVendorName"}, 1);
  EXPECT_EQ(get.err, "kdga: unknown feature 'TLVendorName': the system has no features\n");
}

TEST(Features, EveryModuleCanBeListed) {
  for (const char* module : {"system", "interface", "device", "remote", "stream"}) {
    // Guru takes in the beginner and expert features too, so a module passes even if it has none
    // for beginners.
    auto json = RunJson({"features", "--module", module, "--visibility", "guru", "--json"});
    EXPECT_EQ(json["module"].text, module);
    EXPECT_GT(json["features"].Size(), 0u) << module;
  }
}

TEST(Features, EveryModuleReadsItsStandardFeatures) {
  struct Case {
    const char* module;
    const char* feature;
    const char* line;
  } cases[] = {
      {"system", "TLVendorName", "TLVendorName = KdSim\n"},
      {"interface", "InterfaceID", "InterfaceID = SimIF0\n"},
      {"device", "DeviceID", "DeviceID = SimDev0\n"},
      {"stream", "StreamID", "StreamID = SimStream0\n"},
      {"remote", "DeviceModelName", "DeviceModelName = SimCam\n"},
  };
  for (const auto& c : cases) {
    // The whole output is compared, so get must print this one line and nothing else on stdout.
    EXPECT_EQ(ExpectRun({"get", "--module", c.module, c.feature}, 0).out, c.line) << c.module;
  }
  // A command has no value for get to show; exec runs it and confirms it by name.
  EXPECT_EQ(ExpectRun({"exec", "--module", "system", "InterfaceUpdateList"}, 0).out,
            "executed InterfaceUpdateList\n");
}

TEST(Features, TreeShowsKindAccessValueAndEntries) {
  auto json = RunJson({"features", "--visibility", "guru", "--json"});
  const Json* width = FindNode(json["features"], "Width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ((*width)["kind"].text, "integer");
  EXPECT_EQ((*width)["access"].text, "RW");
  // 640 is the default width. This relies on settings not outliving a run: another test sets
  // Width=320 in its own run, and the grab tests still expect 640.
  EXPECT_EQ((*width)["value"].number, 640);
  const Json* format = FindNode(json["features"], "PixelFormat");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ((*format)["kind"].text, "enumeration");
  EXPECT_EQ((*format)["value"].text, "Mono8");
  std::vector<std::string> entries;
  for (const auto& entry : (*format)["entries"].items) entries.push_back(entry.text);
  // Only a subset is looked for, so the camera may list further formats; the error test below
  // names six.
  for (const char* wanted : {"Mono8", "Mono16", "RGB8"}) {
    EXPECT_NE(std::find(entries.begin(), entries.end(), wanted), entries.end()) << wanted;
  }
  const Json* start = FindNode(json["features"], "AcquisitionStart");
  ASSERT_NE(start, nullptr);
  // A command cannot be read, so the node gives the reason under unavailable.
  EXPECT_EQ((*start)["unavailable"].text, "command");

  auto plain = ExpectRun({"features", "--visibility", "guru"}, 0);
  EXPECT_TRUE(Contains(plain.out, "Mono8  {")) << plain.out;
  auto beginner = RunJson({"features", "--json"});
  // Size counts the top-level nodes only. The default visibility must not show more of them than
  // guru does, but may show as many.
  EXPECT_LE(beginner["features"].Size(), json["features"].Size());
}

TEST(GetSet, ReadAndWriteByKind) {
  auto get = ExpectRun({"get", "Width", "Height", "PixelFormat"}, 0);
  EXPECT_TRUE(Contains(get.out, "Width = 640")) << get.out;
  EXPECT_TRUE(Contains(get.out, "PixelFormat = Mono8")) << get.out;
  auto json = RunJson({"get", "Width", "--json"});
  EXPECT_EQ(json["Width"]["value"].number, 640);
  // A loose check that the limits come with the value; the exact maximum, 4096, is pinned by the
  // error test below.
  EXPECT_GT(json["Width"]["max"].number, 640);

  auto set = ExpectRun({"set", "Width=320", "PixelFormat=Mono16"}, 0);
  EXPECT_TRUE(Contains(set.out, "Width = 320")) << set.out;  // read back after the write
  // The newline in front shows that the second assignment is reported on a line of its own, after
  // the first.
  EXPECT_TRUE(Contains(set.out, "\nPixelFormat = Mono16\n")) << set.out;
  ExpectRun({"exec", "AcquisitionStart"}, 0);
  // The system's interface selectors read the interface list, updated first.
  auto system = ExpectRun({"get", "--module", "system", "InterfaceID", "InterfaceDisplayName"}, 0);
  EXPECT_EQ(system.out, "InterfaceID = SimIF0\nInterfaceDisplayName = Simulated Interface 0\n");
}

// Each case is a run of its own, so the limits are those of the default settings. OffsetX, for
// example, ends at 3456 because the default width of 640 must still fit into 4096: 4096 - 640 =
// 3456.
TEST(GetSet, ErrorsCarryTheCameraLimits) {
  struct Case {
    std::vector<std::string> args;
    // Holds the text without the "kdga: " in front and the newline at the end, which the loop
    // adds.
    std::string message;
  } cases[] = {
      {{"set", "Width=5000"}, "value 5000 for 'Width' is out of range: 1 to 4096"},
      {{"set", "OffsetX=4096"}, "value 4096 for 'OffsetX' is out of range: 0 to 3456"},
      {{"set", "Gain=30"}, "value 30 for 'Gain' is out of range: 0 to 24"},
      {{"set", "PayloadSize=3"}, "feature 'PayloadSize' is not writable (read-only)"},
      {{"set", "PixelFormat=Mono12"},
       "bad value 'Mono12' for the enumeration feature 'PixelFormat': entries: Mono8, Mono16, "
       "RGB8, BayerRG8, Mono12p, YCbCr422_8"},
      {{"exec", "TriggerSoftware"},
       "command 'TriggerSoftware' is not executable now (not available)"},
      {{"set", "--module", "stream", "StreamIsGrabbing=1"},
       "feature 'StreamIsGrabbing' is not writable (read-only)"},
      {{"get", "--module", "stream", "StreamDelivered"},
       "unknown feature 'StreamDelivered' on the data stream; closest: StreamDeliveredFrameCount"},
      // The limit named, the value not echoed whole.
      {{"set", "DeviceUserID=" + std::string(120 * 1024, 'x')},
       "the value for 'DeviceUserID' is 122880 bytes long, over its limit of 32 bytes"},
      {{"set", "Width=" + std::string(100, '9')},
       "bad value '" + std::string(40, '9') +
           "... (100 bytes)' for the integer feature 'Width': out of the 64-bit integer range"},
  };
  for (const auto& c : cases) {
    // The comparison covers all of stderr, so an extra line fails the case too. The long values
    // show two ways of shortening: 120 * 1024 characters are reported only as 122880 bytes, and of
    // 100 nines the first 40 are echoed.
    EXPECT_EQ(ExpectRun(c.args, 1).err, "kdga: " + c.message + "\n") << c.args.back();
  }
}

}  // namespace

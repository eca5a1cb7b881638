// kdga list and info on the simulated producer's default world (one interface, two devices).
#include "CliFixture.h"

namespace {

using kdga_test::Contains;
using kdga_test::ExpectRun;
using kdga_test::RunJson;

TEST(List, ShowsTheTreeWithEachDevicesIdentity) {
  auto run = ExpectRun({"list"}, 0);
  // The pieces are looked for one by one, so their order is not checked. The indentation and most
  // line ends are part of the text, which pins each field's place in the tree.
  for (const char* line :
       {"producer " KDGA_SIM_PRODUCER "\n", "  interface SimIF0  Simulated Interface 0  [Custom]\n",
        "    device SimDev0\n", "      name    SimDev0 (KdSim)\n", "      vendor  KdSim\n",
        "      model   SimCam\n", "      serial  SN-SimDev0\n", "      type    Custom\n",
        "      access  read/write\n", "    device SimDev1\n"}) {
    EXPECT_TRUE(Contains(run.out, line)) << line << "\nin:\n" << run.out;
  }
}

TEST(List, JsonHasEveryInterfaceAndDevice) {
  auto json = RunJson({"list", "--json"});
  // Fatal, because the lookup of item 0 below would otherwise throw rather than give a readable
  // failure.
  ASSERT_EQ(json["interfaces"].Size(), 1u);
  // A reference into json, which has to stay alive for the rest of the test.
  const auto& interface = json["interfaces"][0];
  EXPECT_EQ(interface["id"].text, "SimIF0");
  EXPECT_EQ(interface["displayName"].text, "Simulated Interface 0");
  EXPECT_EQ(interface["tlType"].text, "Custom");
  EXPECT_TRUE(interface["opened"].boolean);
  ASSERT_EQ(interface["devices"].Size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& device = interface["devices"][i];
    // The other names follow from the ID: for i = 1 it is SimDev1, shown as "SimDev1 (KdSim)" with
    // the serial number SN-SimDev1.
    std::string id = "SimDev" + std::to_string(i);
    EXPECT_EQ(device["id"].text, id);
    EXPECT_EQ(device["displayName"].text, id + " (KdSim)");
    EXPECT_EQ(device["vendor"].text, "KdSim");
    EXPECT_EQ(device["model"].text, "SimCam");
    EXPECT_EQ(device["serialNumber"].text, "SN-" + id);
    EXPECT_EQ(device["tlType"].text, "Custom");
    EXPECT_EQ(device["accessStatus"].text, "read/write");
  }
}

TEST(List, ProducerWithoutInterfacesIsAnEmptyTree) {
  auto run = ExpectRun({"--producer", KDGA_EMPTY_PRODUCER, "list"}, 0);
  EXPECT_TRUE(Contains(run.out, "(no interface)")) << run.out;
  auto json = kdga_test::Json::Parse(
      ExpectRun({"--producer", KDGA_EMPTY_PRODUCER, "list", "--json"}, 0).out);
  // The member must be there as an empty array; leaving it out would make the lookup throw.
  EXPECT_EQ(json["interfaces"].Size(), 0u);
}

TEST(Info, ReportsEveryModuleDownToTheStream) {
  auto json = RunJson({"info", "--json"});
  EXPECT_EQ(json["producer"].text, KDGA_SIM_PRODUCER);
  EXPECT_EQ(json["system"]["id"].text, "KdSimTL");
  EXPECT_EQ(json["system"]["vendor"].text, "KdSim");
  EXPECT_EQ(json["system"]["displayName"].text, "KdSim Producer");
  EXPECT_EQ(json["system"]["genTLVersion"].text, "1.5");
  EXPECT_EQ(json["interface"]["id"].text, "SimIF0");
  EXPECT_EQ(json["device"]["id"].text, "SimDev0");
  EXPECT_EQ(json["device"]["version"].text, "1.0");  // the producer is 1.5: past the gate
  EXPECT_EQ(json["device"]["accessStatus"].text, "read/write");  // before kdga opens it
  EXPECT_EQ(json["stream"]["id"].text, "SimStream0");
  // The default frame of 640 x 480 at one byte a pixel, the 307200 that the plain output below
  // shows.
  EXPECT_EQ(json["stream"]["payloadSize"].number, 640 * 480);
  // Asking for information must not prepare an acquisition: no buffer is announced and nothing is
  // grabbing.
  EXPECT_EQ(json["stream"]["announcedBuffers"].number, 0);
  EXPECT_FALSE(json["stream"]["isGrabbing"].boolean);

  auto plain = ExpectRun({"info"}, 0);
  for (const char* part : {"system\n", "  GenTL version ", "interface\n", "device\n",
                           "data stream\n", "  payload size ", "307200\n"}) {
    // The part and the full output go into the message, since a failed search alone would not show
    // what was printed instead.
    EXPECT_TRUE(Contains(plain.out, part)) << part << "\nin:\n" << plain.out;
  }
}

TEST(Info, AllShowsEveryInterfaceDeviceAndStream) {
  auto json = RunJson({"info", "--all", "--json"});
  EXPECT_EQ(json["system"]["id"].text, "KdSimTL");
  ASSERT_EQ(json["interfaces"].Size(), 1u);
  const auto& devices = json["interfaces"][0]["devices"];
  ASSERT_EQ(devices.Size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(devices[i]["id"].text, "SimDev" + std::to_string(i));
    EXPECT_EQ(devices[i]["accessStatus"].text, "read/write");
    // Checked for each device, so every one must be opened as far as its stream and not just the
    // first.
    ASSERT_EQ(devices[i]["streams"].Size(), 1u);
    EXPECT_EQ(devices[i]["streams"][0]["payloadSize"].number, 640 * 480);
  }
  auto plain = ExpectRun({"info", "--all"}, 0);
  // The newline in front pins each heading to the start of a line, unlike in list, where devices
  // are indented below their interface.
  for (const char* part : {"\ninterface SimIF0\n", "\ndevice SimDev0\n", "\ndevice SimDev1\n",
                           "\ndata stream SimStream0\n"}) {
    EXPECT_TRUE(Contains(plain.out, part)) << part << "\nin:\n" << plain.out;
  }
}

// Without a device there is still a system and its interfaces to show; with a device that
// cannot be found, what was read before is shown ahead of the error.
TEST(Info, ShowsWhatItReadWithoutDevicesAndBeforeAFailure) {
  auto none = ExpectRun({"--producer", KDGA_EMPTY_PRODUCER, "info"}, 0);
  EXPECT_TRUE(Contains(none.out, "system\n  ID ")) << none.out;
  EXPECT_TRUE(Contains(none.out, "EmptyTL")) << none.out;
  auto bare = kdga_test::Json::Parse(
      ExpectRun({"--producer", KDGA_BARE_INTERFACE_PRODUCER, "info", "--json"}, 0).out);
  EXPECT_EQ(bare["interface"]["id"].text, "EmptyIF");
  // Without --all the device member is present even when there is none, with a null ID; a missing
  // member would throw here.
  EXPECT_TRUE(bare["device"]["id"].IsNull());
  auto all = kdga_test::Json::Parse(
      ExpectRun({"--producer", KDGA_BARE_INTERFACE_PRODUCER, "info", "--all", "--json"}, 0).out);
  // With --all the same case looks different: the interface carries an empty device list.
  EXPECT_EQ(all["interfaces"][0]["devices"].Size(), 0u);

  // Exit code 1 and a filled stdout go together here: the system is printed although the device is
  // then not found.
  auto missing = ExpectRun({"--device", "SimDev7", "info"}, 1);
  EXPECT_TRUE(Contains(missing.out, "system\n  ID ")) << missing.out;
  EXPECT_TRUE(Contains(missing.err, "device 'SimDev7' not found")) << missing.err;
}

// The suite name also occurs in FeaturesTest.cpp, so test names must differ between the two files
// if both are linked into one program.
TEST(Features, InterfaceAndSystemModulesNeedNoDevice) {
  for (const char* module : {"system", "interface"}) {
    // The interface opens although it has no device, so the module option must not make the tool
    // look for one.
    auto run =
        ExpectRun({"--producer", KDGA_BARE_INTERFACE_PRODUCER, "features", "--module", module}, 0);
    EXPECT_EQ(run.out, std::string("the ") + module + " has no features\n");
  }
  // Here the module itself is missing, not just its features, so this is an error and not an empty
  // list.
  auto none =
      ExpectRun({"--producer", KDGA_EMPTY_PRODUCER, "features", "--module", "interface"}, 1);
  EXPECT_TRUE(Contains(none.err, "kdga: no interface found on the producer")) << none.err;
}

TEST(Info, DeviceIsChosenByIdOrSerialNumber) {
  // The second device is asked for, because falling back to the first would go unnoticed with
  // SimDev0.
  for (const char* name : {"SimDev1", "SN-SimDev1"}) {
    auto json = RunJson({"info", "--json", "--device", name});
    EXPECT_EQ(json["device"]["id"].text, "SimDev1") << name;
  }
}

TEST(Info, MissingDeviceIsOneClearError) {
  // Three situations with three messages: a wrong name among existing devices lists the choices,
  // no name on an empty producer says only that none was found, and a name on an empty producer
  // also tells which producer was asked.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--device", "SimDev7", "info"},
       "kdga: device 'SimDev7' not found; devices: SimDev0, SimDev1\n"},
      {{"--producer", KDGA_EMPTY_PRODUCER, "grab"}, "kdga: no device found"},
      {{"--producer", KDGA_EMPTY_PRODUCER, "--device", "X", "get", "Width"},
       "kdga: device 'X' not found: the producer '" KDGA_EMPTY_PRODUCER "' lists no device\n"},
  };
  for (const auto& c : cases) {
    auto run = ExpectRun(c.args, 1);
    // A search, not a full comparison, as the expected text for grab is only the beginning of its
    // message.
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
  }
}

}  // namespace

// Library-level and transport-layer behaviour: initialisation, GCGetInfo, the interface list,
// handle checks, result injection and the call log.
#include <cstring>
#include <functional>
#include <vector>

#include "ProducerApi.h"

using namespace GenTL;
using kdga_test::kForeignHandle;
using kdga_test::ProducerTest;
using kdga_test::QueryText;

namespace {

// Tests the outermost layer of the producer, from library information and the transport layer's
// handle to its list of interfaces, along with the simulator's controls for injecting results and
// logging calls. The fixture has no SetUp, so each test initialises the library itself or through
// OpenTL, and some change texts, versions or results before they do. Calls through api show what a
// client would see, while sim changes the world behind them or reads the log. Since the interface
// list is a snapshot, a change made through sim shows up in it only after TLUpdateInterfaceList.
class SystemTest : public ProducerTest {};

TEST_F(SystemTest, GetInfoAnswersTextsAndVersion) {
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  const std::vector<std::pair<std::int32_t, std::string>> texts = {
      {TL_INFO_ID, "KdSimTL"},  {TL_INFO_VENDOR, "KdSim"},  {TL_INFO_MODEL, "KdSimProducer"},
      {TL_INFO_VERSION, "1.5"}, {TL_INFO_TLTYPE, "Custom"}, {TL_INFO_DISPLAYNAME, "KdSim Producer"},
  };
  for (const auto& [command, expected] : texts) {
    // A lambda cannot capture a structured binding in C++17, hence the plain copy.
    const std::int32_t cmd = command;  // captured below
    INFO_DATATYPE type = 0;
    std::size_t size = 0;
    ASSERT_EQ(api.GCGetInfo(cmd, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING) << cmd;
    // The size counts the terminator: "KdSimTL" has 7 characters and reports 8.
    EXPECT_EQ(size, expected.size() + 1) << cmd;
    EXPECT_EQ(QueryText([&](auto* t, void* b, auto* s) { return api.GCGetInfo(cmd, t, b, s); }),
              expected);
  }
  const std::string path = QueryText(
      [&](auto* t, void* b, auto* s) { return api.GCGetInfo(TL_INFO_PATHNAME, t, b, s); });
  // The directory depends on where the library was loaded from, so just the file name is looked
  // for.
  EXPECT_NE(path.find("KdSimProducer.cti"), std::string::npos) << path;

  // The version parts are 32-bit numbers and not texts, so they are read directly instead of
  // through QueryText.
  for (const auto& [cmd, expected] :
       {std::pair{TL_INFO_GENTL_VER_MAJOR, 1u}, std::pair{TL_INFO_GENTL_VER_MINOR, 5u}}) {
    std::uint32_t value = 0;
    std::size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    ASSERT_EQ(api.GCGetInfo(cmd, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
  }
}

TEST_F(SystemTest, GetInfoRejectsBadQueries) {
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  char small[3] = {};
  std::size_t size = sizeof small;
  INFO_DATATYPE type = 0;
  // Three bytes cannot hold the 8 of "KdSimTL". The failed call still reports the type and the
  // size needed, which is all a second try requires.
  EXPECT_EQ(api.GCGetInfo(TL_INFO_ID, &type, small, &size), GC_ERR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, std::strlen("KdSimTL") + 1);
  EXPECT_EQ(type, INFO_DATATYPE_STRING);
  EXPECT_EQ(api.GCGetInfo(TL_INFO_ID, &type, small, nullptr), GC_ERR_INVALID_PARAMETER);
  size = 0;
  EXPECT_EQ(api.GCGetInfo(4711, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
  EXPECT_EQ(api.GCGetInfo(TL_INFO_ID, nullptr, nullptr, &size), GC_ERR_SUCCESS) << "null type";
}

TEST_F(SystemTest, InfoTextsAndVersionAreSettable) {
  ASSERT_EQ(sim.SetInfoText(TL_INFO_VERSION, "1.3.0"), 0);
  // A null text makes the information unavailable, but the command stays known: the query below
  // gets GC_ERR_NOT_AVAILABLE, not GC_ERR_INVALID_PARAMETER.
  ASSERT_EQ(sim.SetInfoText(TL_INFO_VENDOR, nullptr), 0);
  // The version parts are numbers, so they cannot be set as text and go through SetGenTLVersion.
  EXPECT_EQ(sim.SetInfoText(TL_INFO_GENTL_VER_MAJOR, "2"), GC_ERR_INVALID_PARAMETER);
  sim.SetGenTLVersion(2, 0);
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  EXPECT_EQ(
      QueryText([&](auto* t, void* b, auto* s) { return api.GCGetInfo(TL_INFO_VERSION, t, b, s); }),
      "1.3.0");
  std::size_t size = 0;
  EXPECT_EQ(api.GCGetInfo(TL_INFO_VENDOR, nullptr, nullptr, &size), GC_ERR_NOT_AVAILABLE);
  std::uint32_t major = 0;
  size = sizeof major;
  ASSERT_EQ(api.GCGetInfo(TL_INFO_GENTL_VER_MAJOR, nullptr, &major, &size), GC_ERR_SUCCESS);
  EXPECT_EQ(major, 2u);
}

TEST_F(SystemTest, TransportLayerHandlesAreChecked) {
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  EXPECT_EQ(api.TLOpen(nullptr), GC_ERR_INVALID_PARAMETER);
  TL_HANDLE tl = nullptr;
  ASSERT_EQ(api.TLOpen(&tl), GC_ERR_SUCCESS);
  ASSERT_NE(tl, nullptr);
  TL_HANDLE second = nullptr;
  EXPECT_EQ(api.TLOpen(&second), GC_ERR_RESOURCE_IN_USE);

  std::uint32_t count = 0;
  std::size_t size = 0;
  bool8_t changed = 0;
  IF_HANDLE iface = nullptr;
  // Runs the six calls on one handle and pairs each code with its name for the failure message. A
  // braced list is evaluated from left to right, so TLClose comes last and cannot spoil the handle
  // for the others.
  auto callsOn = [&](TL_HANDLE h) {
    return std::vector<std::pair<const char*, GC_ERROR>>{
        {"TLUpdateInterfaceList", api.TLUpdateInterfaceList(h, &changed, 0)},
        {"TLGetNumInterfaces", api.TLGetNumInterfaces(h, &count)},
        {"TLGetInterfaceID", api.TLGetInterfaceID(h, 0, nullptr, &size)},
        {"TLGetInterfaceInfo", api.TLGetInterfaceInfo(h, "SimIF0", 1, nullptr, nullptr, &size)},
        {"TLOpenInterface", api.TLOpenInterface(h, "SimIF0", &iface)},
        {"TLClose", api.TLClose(h)},
    };
  };
  // The cast gives both entries the type void*, which the loop's braced list needs to deduce a
  // single element type.
  for (TL_HANDLE bad : {static_cast<void*>(nullptr), kForeignHandle})
    for (const auto& [name, rc] : callsOn(bad)) EXPECT_EQ(rc, GC_ERR_INVALID_HANDLE) << name;

  ASSERT_EQ(api.TLClose(tl), GC_ERR_SUCCESS);
  // The same calls again with a handle that was good until the close above.
  for (const auto& [name, rc] : callsOn(tl)) EXPECT_EQ(rc, GC_ERR_INVALID_HANDLE) << name;
  ASSERT_EQ(api.TLOpen(&second), GC_ERR_SUCCESS);
  EXPECT_NE(second, tl) << "handles are never reused";
}

TEST_F(SystemTest, InterfaceListReportsChangesSinceTheLastUpdate) {
  TL_HANDLE tl = OpenTL();
  // The flag starts at 7, which is neither 0 nor 1, so an update that leaves it unwritten fails
  // the comparison.
  auto update = [&] {
    bool8_t changed = 7;
    EXPECT_EQ(api.TLUpdateInterfaceList(tl, &changed, 100), GC_ERR_SUCCESS);
    return changed;
  };
  // Reads the whole list by index. The count starts at 99, so a call that does not write it cannot
  // pass for an empty list.
  auto ids = [&] {
    std::uint32_t count = 99;
    EXPECT_EQ(api.TLGetNumInterfaces(tl, &count), GC_ERR_SUCCESS);
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < count; ++i)
      out.push_back(QueryText([&](auto*, void* b, auto* s) {
        return api.TLGetInterfaceID(tl, i, static_cast<char*>(b), s);
      }));
    return out;
  };

  EXPECT_TRUE(ids().empty()) << "no list before the first update";
  // The first update goes from no list to one interface, which counts as a change. The next one
  // finds the same list and reports 0.
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(ids(), std::vector<std::string>{"SimIF0"});
  EXPECT_EQ(update(), 0);
  EXPECT_EQ(api.TLUpdateInterfaceList(tl, nullptr, 0), GC_ERR_SUCCESS) << "flag is optional";

  ASSERT_EQ(sim.AddInterface("SimIF1", "Second", "GEV"), 0);
  EXPECT_EQ(ids(), std::vector<std::string>{"SimIF0"}) << "unchanged until the next update";
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(ids(), (std::vector<std::string>{"SimIF0", "SimIF1"}));
  EXPECT_EQ(update(), 0);
  ASSERT_EQ(sim.RemoveInterface("SimIF0"), 0);
  EXPECT_EQ(update(), 1);
  EXPECT_EQ(ids(), std::vector<std::string>{"SimIF1"});

  std::size_t size = 0;
  // With SimIF0 removed, SimIF1 has moved up to index 0, so 1 is the first index out of range.
  EXPECT_EQ(api.TLGetInterfaceID(tl, 1, nullptr, &size), GC_ERR_INVALID_INDEX);
  EXPECT_EQ(api.TLGetInterfaceID(tl, 0, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
  std::uint32_t* noCount = nullptr;
  EXPECT_EQ(api.TLGetNumInterfaces(tl, noCount), GC_ERR_INVALID_PARAMETER);
}

TEST_F(SystemTest, InterfaceInfoAnswersTextsForKnownIds) {
  TL_HANDLE tl = OpenTL();
  // Works by ID and without a list update beforehand: this test never calls TLUpdateInterfaceList.
  auto info = [&](const char* id, std::int32_t cmd) {
    return QueryText(
        [&](auto* t, void* b, auto* s) { return api.TLGetInterfaceInfo(tl, id, cmd, t, b, s); });
  };
  EXPECT_EQ(info("SimIF0", INTERFACE_INFO_ID), "SimIF0");
  EXPECT_EQ(info("SimIF0", INTERFACE_INFO_DISPLAYNAME), "Simulated Interface 0");
  EXPECT_EQ(info("SimIF0", INTERFACE_INFO_TLTYPE), "Custom");
  // QueryText turns a failure into text: -1007 is GC_ERR_INVALID_ID, and -1009 below is
  // GC_ERR_INVALID_PARAMETER for an unknown command.
  EXPECT_EQ(info("NoSuchIF", INTERFACE_INFO_DISPLAYNAME), "<error -1007>");
  EXPECT_EQ(info("SimIF0", 99), "<error -1009>");
  std::size_t size = 0;
  EXPECT_EQ(api.TLGetInterfaceInfo(tl, nullptr, 1, nullptr, nullptr, &size),
            GC_ERR_INVALID_PARAMETER);

  // Adding an ID that exists changes the name and type of that interface, and the info calls see
  // it at once.
  ASSERT_EQ(sim.AddInterface("SimIF0", "Renamed", "U3V"), 0);
  EXPECT_EQ(info("SimIF0", INTERFACE_INFO_DISPLAYNAME), "Renamed");
  EXPECT_EQ(info("SimIF0", INTERFACE_INFO_TLTYPE), "U3V");
}

TEST_F(SystemTest, OpenInterfaceOncePerId) {
  TL_HANDLE tl = OpenTL();
  IF_HANDLE iface = nullptr;
  EXPECT_EQ(api.TLOpenInterface(tl, "NoSuchIF", &iface), GC_ERR_INVALID_ID);
  EXPECT_EQ(api.TLOpenInterface(tl, "SimIF0", nullptr), GC_ERR_INVALID_PARAMETER);
  // The two refused attempts above must not leave the interface marked as open, or this call would
  // fail.
  ASSERT_EQ(api.TLOpenInterface(tl, "SimIF0", &iface), GC_ERR_SUCCESS);
  IF_HANDLE again = nullptr;
  EXPECT_EQ(api.TLOpenInterface(tl, "SimIF0", &again), GC_ERR_RESOURCE_IN_USE);
}

TEST_F(SystemTest, InjectedResultsSkipThenRepeat) {
  // Skip two calls, then fail three: of the seven calls below, the first two succeed, the third to
  // fifth return GC_ERR_IO and the last two succeed again.
  ASSERT_EQ(sim.InjectResult("GCGetInfo", GC_ERR_IO, 2, 3), 0);
  ASSERT_EQ(api.GCInitLib(), GC_ERR_SUCCESS);
  std::vector<GC_ERROR> results;
  for (int i = 0; i < 7; ++i) {
    std::size_t size = 0;
    results.push_back(api.GCGetInfo(TL_INFO_ID, nullptr, nullptr, &size));
  }
  EXPECT_EQ(results, (std::vector<GC_ERROR>{0, 0, GC_ERR_IO, GC_ERR_IO, GC_ERR_IO, 0, 0}));

  // Without skip and repeat counts the result comes back on every call until it is removed.
  ASSERT_EQ(sim.InjectResult("TLOpen", GC_ERR_INVALID_HANDLE), 0);
  TL_HANDLE tl = nullptr;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(api.TLOpen(&tl), GC_ERR_INVALID_HANDLE);
  EXPECT_EQ(tl, nullptr) << "an injected call does nothing else";
  ASSERT_EQ(sim.InjectResult("TLOpen", 0), 0) << "result 0 removes the injection";
  EXPECT_EQ(api.TLOpen(&tl), GC_ERR_SUCCESS);

  EXPECT_EQ(sim.InjectResult("NoSuchEntry", -1), GC_ERR_INVALID_PARAMETER);
  ASSERT_EQ(sim.InjectResult("GCInitLib", GC_ERR_ERROR), 0);
  sim.Reset();
  EXPECT_EQ(api.GCInitLib(), GC_ERR_SUCCESS) << "reset clears injections";
}

TEST_F(SystemTest, CallLogCountsCallsAndKeepsTheLastArguments) {
  // An entry that was not called yet has a count of 0 and no arguments, and asking for it is no
  // error.
  EXPECT_EQ(sim.CallCount("TLGetInterfaceInfo"), 0u);
  EXPECT_TRUE(sim.LastCallArgs("TLGetInterfaceInfo").empty());
  TL_HANDLE tl = OpenTL();
  std::size_t size = 0;
  api.TLGetInterfaceInfo(tl, "SimIF0", INTERFACE_INFO_TLTYPE, nullptr, nullptr, &size);
  // No interface has this ID. The call is logged all the same and, being the later one, supplies
  // the last arguments and text.
  api.TLGetInterfaceInfo(tl, "Other", INTERFACE_INFO_DISPLAYNAME, nullptr, nullptr, &size);
  api.TLUpdateInterfaceList(tl, nullptr, 0xFFFFFFFFFFFFFFFFULL);

  EXPECT_EQ(sim.CallCount("TLGetInterfaceInfo"), 2u);
  // The handle and the output pointers are not logged and the ID is kept apart as text, so the
  // command is the only number left.
  EXPECT_EQ(sim.LastCallArgs("TLGetInterfaceInfo"),
            std::vector<std::uint64_t>{std::uint64_t(INTERFACE_INFO_DISPLAYNAME)});
  EXPECT_EQ(sim.LastCallText("TLGetInterfaceInfo"), "Other");
  // The timeout has index 0 for the same reason, and its 64 set bits show that the log does not
  // cut it down.
  EXPECT_EQ(sim.LastCallArg("TLUpdateInterfaceList", 0), 0xFFFFFFFFFFFFFFFFULL);
  EXPECT_EQ(sim.CallCount("GCInitLib"), 1u);
  EXPECT_EQ(sim.CallCount("TLOpenInterface"), 0u);
  EXPECT_EQ(sim.CallCount("NoSuchEntry"), 0u);

  // Counts can be restarted in the middle of a test: the GCInitLib call made by OpenTL drops from
  // 1 to 0.
  sim.ClearCallLog();
  EXPECT_EQ(sim.CallCount("GCInitLib"), 0u);
}

}  // namespace

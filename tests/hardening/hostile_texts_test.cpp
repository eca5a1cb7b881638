// A producer that lies about the texts it hands out: a size query that promises more than the
// producer then writes or less than the text needs, a text without its closing NUL, a text of
// size 0. The library stays inside its buffers, writes no line and returns what the buffer
// really held (up to its first NUL, never past its end).
#include <functional>
#include <optional>
#include <string>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

struct TextQuery {
  const char* name;
  Level level;
  const char* entryPoint;
  std::int32_t infoCmd;
  std::function<std::optional<std::string>(Tree&)> query;
};

const TextQuery kTextQueries[] = {
    {"SystemVendor", Level::kSystem, "GCGetInfo", GenTL::TL_INFO_VENDOR,
     [](Tree& t) { return t.system->GetVendor(); }},
    {"SystemDisplayName", Level::kSystem, "GCGetInfo", GenTL::TL_INFO_DISPLAYNAME,
     [](Tree& t) { return t.system->GetDisplayName(); }},
    {"InterfaceDisplayName", Level::kInterface, "TLGetInterfaceInfo",
     GenTL::INTERFACE_INFO_DISPLAYNAME, [](Tree& t) { return t.interface->GetDisplayName(); }},
    {"DeviceModel", Level::kDeviceListed, "IFGetDeviceInfo", GenTL::DEVICE_INFO_MODEL,
     [](Tree& t) { return t.device->GetModel(); }},
    {"DeviceSerialNumber", Level::kDeviceListed, "IFGetDeviceInfo",
     GenTL::DEVICE_INFO_SERIAL_NUMBER, [](Tree& t) { return t.device->GetSerialNumber(); }},
    {"StreamTLType", Level::kStream, "DSGetInfo", GenTL::STREAM_INFO_TLTYPE,
     [](Tree& t) { return t.stream->GetTLType(); }},
};

struct TextLie {
  const char* name;
  std::int32_t lie;
  std::uint64_t amount;
  // What the library returns for the honest text.
  std::function<std::optional<std::string>(const std::string&)> expected;
};

const TextLie kTextLies[] = {
    {"SizeMore", KDSIM_LIE_SIZE_MORE, 100, [](const std::string& t) { return t; }},
    // Asked for three bytes fewer than text + NUL, the producer fills the short buffer with the
    // first characters and no NUL.
    {"SizeLess", KDSIM_LIE_SIZE_LESS, 3,
     [](const std::string& t) { return t.substr(0, t.size() - 2); }},
    {"NoClosingNul", KDSIM_LIE_NO_NUL, 0, [](const std::string& t) { return t; }},
    {"SizeZero", KDSIM_LIE_EMPTY, 0,
     [](const std::string&) { return std::optional<std::string>(); }},
};

class HostileTextTest : public HardeningTest,
                        public ::testing::WithParamInterface<std::tuple<TextQuery, TextLie>> {};

TEST_P(HostileTextTest, ReturnsWhatTheBufferHeldWithoutALine) {
  const auto& [query, lie] = GetParam();
  ASSERT_TRUE(OpenTree(query.level));
  const std::optional<std::string> honest = query.query(tree_);
  ASSERT_TRUE(honest.has_value());
  ASSERT_GE(honest->size(), 3u);

  ASSERT_EQ(hostile_.Lie(query.entryPoint, lie.lie, lie.amount, query.infoCmd), 0);
  EXPECT_EQ(query.query(tree_), lie.expected(*honest));
  EXPECT_EQ(Bodies(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileTextTest,
                         ::testing::Combine(::testing::ValuesIn(kTextQueries),
                                            ::testing::ValuesIn(kTextLies)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Child IDs come through the same two-call form; a lie changes the ID, never the list's shape.
struct ChildList {
  const char* name;
  Level level;
  const char* entryPoint;
  std::function<std::vector<std::string>(Tree&)> ids;
  std::vector<std::string> honest;
};

const ChildList kChildLists[] = {
    {"Interfaces",
     Level::kSystem,
     "TLGetInterfaceID",
     [](Tree& t) {
       EXPECT_TRUE(t.system->UpdateInterfaces(0));
       std::vector<std::string> ids;
       for (const auto& i : *t.system->Interfaces()) ids.push_back(i->GetID());
       return ids;
     },
     {"SimIF0"}},
    {"Devices",
     Level::kInterface,
     "IFGetDeviceID",
     [](Tree& t) {
       EXPECT_TRUE(t.interface->UpdateDevices(0));
       std::vector<std::string> ids;
       for (const auto& d : t.interface->Devices()) ids.push_back(d->GetID());
       return ids;
     },
     {"SimDev0", "SimDev1"}},
    {"DataStreams",
     Level::kDeviceListed,
     "DevGetDataStreamID",
     [](Tree& t) {
       std::int32_t error = -1;
       EXPECT_TRUE(t.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
       std::vector<std::string> ids;
       for (const auto& s : t.device->Datastreams()) ids.push_back(s->GetID());
       return ids;
     },
     {"SimStream0"}},
};

struct IdLie {
  const char* name;
  std::int32_t lie;
  std::uint64_t amount;
  std::function<std::string(const std::string&)> expected;
};

const IdLie kIdLies[] = {
    {"SizeMore", KDSIM_LIE_SIZE_MORE, 100, [](const std::string& id) { return id; }},
    {"SizeLess", KDSIM_LIE_SIZE_LESS, 3,
     [](const std::string& id) { return id.substr(0, id.size() - 2); }},
    {"NoClosingNul", KDSIM_LIE_NO_NUL, 0, [](const std::string& id) { return id; }},
    // An ID of size 0 is taken as the empty ID.
    {"SizeZero", KDSIM_LIE_EMPTY, 0, [](const std::string&) { return std::string(); }},
};

class HostileIdTest : public HardeningTest,
                      public ::testing::WithParamInterface<std::tuple<ChildList, IdLie>> {};

TEST_P(HostileIdTest, ListKeepsOneChildPerIndex) {
  const auto& [list, lie] = GetParam();
  ASSERT_TRUE(OpenTree(list.level));
  ASSERT_EQ(hostile_.Lie(list.entryPoint, lie.lie, lie.amount), 0);
  std::vector<std::string> expected;
  for (const std::string& id : list.honest) expected.push_back(lie.expected(id));
  EXPECT_EQ(list.ids(tree_), expected);
  // Whatever the device's maps say about their descriptions is not this test's business.
  Lines lines;
  for (const std::string& line : Bodies()) {
    if (line.find("No features could be found") == std::string::npos) lines.push_back(line);
  }
  EXPECT_EQ(lines, Lines{});
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileIdTest,
                         ::testing::Combine(::testing::ValuesIn(kChildLists),
                                            ::testing::ValuesIn(kIdLies)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A child whose ID came back mangled is still a working object: its calls reach the producer,
// which refuses the unknown ID, and that refusal is reported.
TEST_F(HardeningTest, MangledInterfaceIdIsReportedByTheProducer) {
  ASSERT_TRUE(OpenTree(Level::kSystem));
  ASSERT_EQ(hostile_.Lie("TLGetInterfaceID", KDSIM_LIE_EMPTY), 0);
  ASSERT_TRUE(tree_.system->UpdateInterfaces(0));
  const auto iface = tree_.system->Interfaces()->front();
  EXPECT_EQ(iface->GetID(), "");
  EXPECT_EQ(iface->GetDisplayName(), std::nullopt);
  EXPECT_FALSE(iface->Open());
  EXPECT_EQ(
      Bodies(),
      (Lines{GenTLErrorLine(GenTL::GC_ERR_INVALID_ID, "TLGetInterfaceInfo",
                            "CInterface GetDisplayName"),
             GenTLErrorLine(GenTL::GC_ERR_INVALID_ID, "TLOpenInterface", "CInterface Open")}));
}

// Placeholders inside the texts a line carries (a host's path, a producer's version text) are
// written as they are, never filled.
TEST_F(HardeningTest, PlaceholdersInsideReportedTextsStayAsTheyAre) {
  kdga::CSystem system("/nonexistent/{0}{1}.cti");
  EXPECT_FALSE(system.Open());
  EXPECT_EQ(Bodies(), Lines{"Could not load the system dll '/nonexistent/{0}{1}.cti'."});
  ASSERT_TRUE(OpenTree(Level::kDeviceListed));
  ASSERT_EQ(sim_.SetInfoText(GenTL::TL_INFO_VERSION, "{0}{2}"), 0);
  EXPECT_EQ(tree_.device->GetVersion(), std::nullopt);
  EXPECT_EQ(Bodies(),
            (Lines{CaughtFailureLine("CDevice GetVersion",
                                     "the producer version '{0}{2}' is not a version number")}));
}

}  // namespace
}  // namespace kdga_test

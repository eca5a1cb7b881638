// A producer that lies about a module's description: its URL of size 0, cut short or without
// a closing NUL, a register read that claims more or fewer bytes than it read, a URL naming
// gigabytes. The feature map stays inside its buffers: it loads what the bytes say, or ends
// with its report and the module's notice.
#include <string>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

const char kRetrieval[] = "CFeatureMap ReadXMLDescription";

// A system whose Open built the map under the lie; the lines of that Open.
struct OpenedMap {
  bool opened;
  std::size_t features;
};

class HostileDescriptionTest : public HardeningTest {
 protected:
  OpenedMap OpenSystem(const std::string& producer = KDSIM_PRODUCER_PATH) {
    tree_.system = std::make_shared<kdga::CSystem>(producer);
    const bool opened = tree_.system->Open();
    const auto map = tree_.system->FeatureMap();
    return {opened, map ? map->Features().size() : 0};
  }
};

struct UrlLie {
  const char* name;
  const char* entryPoint;
  std::int32_t lie;
  std::uint64_t amount;
  bool loads;
};

// GCGetPortURLInfo as the producer has it; GCGetPortURL on the variant without it.
const UrlLie kUrlLies[] = {
    {"InfoSizeMore", "GCGetPortURLInfo", KDSIM_LIE_SIZE_MORE, 100, true},
    {"InfoNoClosingNul", "GCGetPortURLInfo", KDSIM_LIE_NO_NUL, 0, true},
    {"InfoSizeZero", "GCGetPortURLInfo", KDSIM_LIE_EMPTY, 0, false},
    {"UrlSizeMore", "GCGetPortURL", KDSIM_LIE_SIZE_MORE, 100, true},
    {"UrlNoClosingNul", "GCGetPortURL", KDSIM_LIE_NO_NUL, 0, true},
    {"UrlSizeZero", "GCGetPortURL", KDSIM_LIE_EMPTY, 0, false},
};

class HostileUrlTest : public HostileDescriptionTest,
                       public ::testing::WithParamInterface<UrlLie> {};

TEST_P(HostileUrlTest, LoadsWhatTheUrlSaysOrGivesTheNotice) {
  const UrlLie& lie = GetParam();
  const bool viaUrlInfo = std::string(lie.entryPoint) == "GCGetPortURLInfo";
  const std::string producer =
      viaUrlInfo ? KDSIM_PRODUCER_PATH : KDSIM_PRODUCER_WITHOUT_GCGetPortURLInfo_PATH;
  const HostileProducer hostile(Producer(producer).Library());
  ASSERT_EQ(hostile.Lie(lie.entryPoint, lie.lie, lie.amount), 0);

  const OpenedMap map = OpenSystem(producer);
  EXPECT_TRUE(map.opened);
  EXPECT_EQ(map.features > 0, lie.loads);
  Lines expected;
  if (!viaUrlInfo) expected.push_back(MissingEntryPointLine("GCGetPortURLInfo"));
  if (!lie.loads) expected.push_back(NoFeaturesLine("System"));
  EXPECT_EQ(Bodies(), expected);
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileUrlTest, ::testing::ValuesIn(kUrlLies),
                         [](const auto& info) { return std::string(info.param.name); });

// A URL cut short has a shorter length field: the text read is cut too, and the engine refuses
// it.
TEST_F(HostileDescriptionTest, UrlCutShortGivesACutDescriptionThatIsRefused) {
  ASSERT_EQ(hostile_.Lie("GCGetPortURLInfo", KDSIM_LIE_SIZE_LESS, 3), 0);
  const OpenedMap map = OpenSystem();
  EXPECT_TRUE(map.opened);
  EXPECT_EQ(map.features, 0u);
  const Lines lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Exception in '" + std::string(kRetrieval) + "', error is '", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], NoFeaturesLine("System"));
}

// A register read that claims more than it was asked for: the closing zero goes at the end of
// the block, never past it.
TEST_F(HostileDescriptionTest, ReadClaimingMoreThanAskedLoadsTheBlock) {
  ASSERT_EQ(hostile_.Lie("GCReadPort", KDSIM_LIE_SIZE_MORE, 1000), 0);
  const OpenedMap map = OpenSystem();
  EXPECT_TRUE(map.opened);
  EXPECT_GT(map.features, 0u);
  EXPECT_EQ(Bodies(), Lines{});
}

TEST_F(HostileDescriptionTest, ReadClaimingFewerBytesCutsTheDescription) {
  ASSERT_EQ(hostile_.Lie("GCReadPort", KDSIM_LIE_SIZE_LESS, 64), 0);
  const OpenedMap map = OpenSystem();
  EXPECT_EQ(map.features, 0u);
  const Lines lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Exception in '" + std::string(kRetrieval) + "', error is '", 0), 0u)
      << lines[0];
  // The description text ends where the producer said the read ended.
  const auto xml = tree_.system->FeatureMap()->XMLContent();
  ASSERT_TRUE(xml.has_value());
  const kdsim::Control& ports = sim_;
  const std::string full = ports.DescriptionText(KDSIM_MODULE_SYSTEM);
  EXPECT_EQ(*xml, full.substr(0, full.size() - 64));
}

// A URL naming nearly 4 GiB is refused before anything is allocated or read.
TEST_F(HostileDescriptionTest, UrlNamingGigabytesIsRefusedUnread) {
  const kdsim::Control& ports = sim_;
  ASSERT_EQ(ports.SetUrlText(KDSIM_MODULE_SYSTEM, "local:KdSimSystem.xml;100000;FFFFFFFF"), 0);
  const OpenedMap map = OpenSystem();
  EXPECT_TRUE(map.opened);
  EXPECT_EQ(map.features, 0u);
  EXPECT_EQ(sim_.CallCount("GCReadPort"), 0u);
  EXPECT_EQ(Bodies(),
            (Lines{CaughtFailureLine(kRetrieval,
                                     "the description URL names 4294967295 bytes, more than the "
                                     "268435456 bytes (256 MiB) a description may have"),
                   NoFeaturesLine("System")}));
}

}  // namespace
}  // namespace kdga_test

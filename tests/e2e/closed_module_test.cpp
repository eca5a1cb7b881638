// Features of a closed module: once a module (or one above it) is closed, its port handle is
// gone at the producer, so its features give their neutral result and one line saying so,
// and no port access reaches the producer; the modules above keep working.
#include <functional>

#include "HostTest.h"

namespace {

using kdga_test::FeatureOf;
using kdga_test::HostTest;
using kdga_test::Lines;
using kdga_test::kdga::CFeatureMap;

// Each module's map and a text feature its registers hold.
struct ModuleMap {
  const char* module;
  int level;  // 0 system ... 3 data stream; the remote device sits with its device
  const char* feature;
  const char* closedText;  // what its features say once it is closed
  std::function<std::shared_ptr<CFeatureMap>(const kdga_test::Tree&)> map;
};

const ModuleMap kMaps[] = {
    {"system", 0, "TLID", "the System module is closed",
     [](const kdga_test::Tree& t) { return t.system->FeatureMap(); }},
    {"interface", 1, "InterfaceID", "the Interface module is closed",
     [](const kdga_test::Tree& t) { return t.interface->FeatureMap(); }},
    {"device", 2, "DeviceID", "the Device module is closed",
     [](const kdga_test::Tree& t) { return t.device->FeatureMap(); }},
    {"remote device", 2, "DeviceSerialNumber", "the Remote Device module is closed",
     [](const kdga_test::Tree& t) { return t.device->RemoteFeatureMap(); }},
    {"data stream", 3, "StreamID", "the DataStream module is closed",
     [](const kdga_test::Tree& t) { return t.stream->FeatureMap(); }},
};

struct CloseLevel {
  const char* what;
  int level;
  std::function<bool(const kdga_test::Tree&)> close;
};

void PrintTo(const CloseLevel& level, std::ostream* out) {
  *out << level.what;
}

class ClosedModule : public HostTest, public testing::WithParamInterface<CloseLevel> {
 protected:
  std::uint64_t PortCalls() const {
    return kdga_test::Camera().CallCount("GCReadPort") +
           kdga_test::Camera().CallCount("GCWritePort");
  }
};

TEST_P(ClosedModule, ItsFeaturesAndThoseBelowGiveTheNeutralResultWithoutAPortCall) {
  const kdga_test::Tree& tree = OpenTree();
  ASSERT_TRUE(tree.stream);
  std::vector<std::shared_ptr<CFeatureMap>> maps;
  for (const auto& module : kMaps) {
    maps.push_back(module.map(tree));
    // Read once while open, so that a value the engine kept cannot stand in for the answer.
    EXPECT_TRUE(FeatureOf(*maps.back(), module.feature).GetStringValue()) << module.module;
  }
  auto width = tree.device->RemoteFeatureMap()->Find("Width");
  ASSERT_TRUE(width);
  ASSERT_TRUE(GetParam().close(tree));
  log_->Clear();

  const auto before = PortCalls();
  for (std::size_t i = 0; i < std::size(kMaps); ++i) {
    SCOPED_TRACE(kMaps[i].module);
    auto& feature = FeatureOf(*maps[i], kMaps[i].feature);
    if (kMaps[i].level < GetParam().level) {
      EXPECT_TRUE(feature.GetStringValue()) << "a module above the closed one works";
      EXPECT_EQ(Bodies(), Lines{});
      continue;
    }
    EXPECT_EQ(feature.GetStringValue(), std::nullopt);
    EXPECT_FALSE(feature.IsReadable());
    EXPECT_EQ(Bodies(),
              (Lines{kdga_test::CaughtFailureLine("CFeature GetStringValue", kMaps[i].closedText),
                     kdga_test::CaughtFailureLine("CFeature IsReadable", kMaps[i].closedText)}));
    log_->Clear();
  }
  if (GetParam().level <= 2) {
    EXPECT_FALSE(width->SetIntegerValue(320));
    EXPECT_EQ(width->GetIntegerMax(), std::numeric_limits<std::int64_t>::max());
    const auto saved = maps[3]->SaveSettings(testing::TempDir() + "closed_module.txt");
    EXPECT_FALSE(saved.done);
    EXPECT_EQ(Bodies().size(), 3u);
  }
  EXPECT_EQ(PortCalls(), before) << "no port access reached the producer";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ClosedModule,
    testing::Values(
        CloseLevel{"data stream", 3, [](const kdga_test::Tree& t) { return t.stream->Close(); }},
        CloseLevel{"device", 2, [](const kdga_test::Tree& t) { return t.device->Close(); }},
        CloseLevel{"interface", 1, [](const kdga_test::Tree& t) { return t.interface->Close(); }},
        CloseLevel{"system", 0, [](const kdga_test::Tree& t) { return t.system->Close(); }}));

TEST_F(ClosedModule, AMapOfAnEarlierOpenStaysClosedWhenTheModuleOpensAgain) {
  const kdga_test::Tree& tree = OpenTree();
  ASSERT_TRUE(tree.device);
  const auto earlier = tree.device->RemoteFeatureMap();
  ASSERT_TRUE(tree.device->Close());
  std::int32_t error = 0;
  ASSERT_TRUE(tree.device->Open(GenTL::DEVICE_ACCESS_EXCLUSIVE, {}, {}, error));
  log_->Clear();
  const auto before = PortCalls();
  EXPECT_EQ(FeatureOf(*earlier, "Width").GetIntegerValue(), 0) << "its port handle is gone";
  EXPECT_EQ(PortCalls(), before);
  EXPECT_EQ(Bodies(), (Lines{kdga_test::CaughtFailureLine("CFeature GetIntegerValue",
                                                          "the Remote Device module is closed")}));
  log_->Clear();
  EXPECT_EQ(FeatureOf(*tree.device->RemoteFeatureMap(), "Width").GetIntegerValue(), 640);
  EXPECT_EQ(Bodies(), Lines{});
}

}  // namespace

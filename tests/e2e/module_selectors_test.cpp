// The selectors of the system and interface maps walk the producer's interface and device
// lists, and the update commands bring in what was added after the module was opened.
#include "HostTest.h"

namespace {

using kdga_test::FeatureOf;
using kdga_test::HostTest;

// Selector features are stepped through their indices, and the features they select are compared
// with the module objects that the library lists. This ties two routes to the same producer data
// together: registers read through a map, and the lists held by the system and the interface.
// Set-up adds a second interface before opening the tree, so the system selector has somewhere to
// go. As in the other fixtures, the log is emptied after opening and has to be empty at the end.
class ModuleSelectors : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // This has to precede OpenTree, because an interface added later would stay out of the range
    // until an update.
    ASSERT_EQ(kdga_test::Camera().AddInterface("SimIF1", "Simulated Interface 1"), 0);
    ASSERT_TRUE(OpenTree().stream);
    log_->Clear();
  }
  void TearDown() override {
    EXPECT_EQ(Bodies(), kdga_test::Lines{});
    HostTest::TearDown();
  }
};

TEST_F(ModuleSelectors, InterfaceSelectorWalksTheSystemsInterfaces) {
  const auto& map = *tree_.system->FeatureMap();
  auto& selector = FeatureOf(map, "InterfaceSelector");
  const auto& interfaces = *tree_.system->Interfaces();
  // Asserted because the loop indexes the list with 0 and 1.
  ASSERT_EQ(interfaces.size(), 2u);
  EXPECT_EQ(selector.GetIntegerMin(), 0);
  EXPECT_EQ(selector.GetIntegerMax(), 1);
  // Visiting 1 and then 0 shows that the selected features follow the selector in both directions.
  for (std::int64_t index : {1, 0}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(selector.SetIntegerValue(index));
    EXPECT_EQ(FeatureOf(map, "InterfaceID").GetStringValue(), interfaces[index]->GetID());
    EXPECT_EQ(FeatureOf(map, "InterfaceDisplayName").GetStringValue(),
              interfaces[index]->GetDisplayName());
  }
}

TEST_F(ModuleSelectors, DeviceSelectorWalksTheInterfacesDevices) {
  const auto& map = *tree_.interface->FeatureMap();
  auto& selector = FeatureOf(map, "DeviceSelector");
  const auto& devices = tree_.interface->Devices();
  ASSERT_EQ(devices.size(), 2u);
  // The maximum is the last index, so two devices give 1.
  EXPECT_EQ(selector.GetIntegerMax(), 1);
  for (std::int64_t index : {1, 0}) {
    SCOPED_TRACE(index);
    ASSERT_TRUE(selector.SetIntegerValue(index));
    EXPECT_EQ(FeatureOf(map, "DeviceID").GetStringValue(), devices[index]->GetID());
    EXPECT_EQ(FeatureOf(map, "DeviceSerialNumber").GetStringValue(),
              devices[index]->GetSerialNumber());
  }
}

TEST_F(ModuleSelectors, DeviceUpdateListBringsInALaterDevice) {
  // Added while the interface is already open, which is what leaves the selector's range behind
  // the producer.
  ASSERT_EQ(kdga_test::Camera().AddDevice("SimIF0", "SimDev2"), 0);
  const auto& map = *tree_.interface->FeatureMap();
  auto& selector = FeatureOf(map, "DeviceSelector");
  EXPECT_EQ(selector.GetIntegerMax(), 1) << "the list as the last update saw it";
  ASSERT_TRUE(FeatureOf(map, "DeviceUpdateList").ExecuteCommand());
  // The same selector reference sees the wider range, so the map need not be fetched again after
  // the update.
  EXPECT_EQ(selector.GetIntegerMax(), 2);
  // The added device takes the index after the existing ones, 2 behind 0 and 1.
  ASSERT_TRUE(selector.SetIntegerValue(2));
  EXPECT_EQ(FeatureOf(map, "DeviceID").GetStringValue(), "SimDev2");
}

}  // namespace

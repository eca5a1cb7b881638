// The library against behaviours of producers in the field, switched on in the simulated
// producer one at a time.
#include "RealProducerQuirks.h"
#include "device_fixture.h"

namespace kdga_test {
namespace {

class RealProducerTest : public DeviceTreeTest {};

// A producer that never writes the changed flag still gets its interfaces listed once after
// Open; later unchanged answers keep the list.
TEST_F(RealProducerTest, ChangedFlagNeverWrittenStillFillsTheListOnce) {
  SetQuirk(sim_, KDSIM_QUIRK_CHANGED_UNWRITTEN);
  auto system = OpenSystem();
  EXPECT_TRUE(system->UpdateInterfaces(0));
  ASSERT_TRUE(system->Interfaces());
  EXPECT_EQ(IDs(*system->Interfaces()), std::vector<std::string>{"SimIF0"});
  const auto first = system->Interfaces()->front();
  EXPECT_FALSE(system->UpdateInterfaces(0));  // unchanged, as the flag says
  EXPECT_EQ(system->Interfaces()->front(), first);

  const auto interface = system->Interfaces()->front();
  ASSERT_TRUE(interface->Open());
  EXPECT_TRUE(interface->UpdateDevices(0));
  EXPECT_EQ(IDs(interface->Devices()), (std::vector<std::string>{"SimDev0", "SimDev1"}));
  EXPECT_TRUE(Bodies().empty());

  // A new Open starts a new list, which is fetched again.
  ASSERT_TRUE(interface->Close());
  ASSERT_TRUE(system->Close());
  ASSERT_TRUE(system->Open());
  EXPECT_TRUE(system->UpdateInterfaces(0));
  EXPECT_EQ(IDs(*system->Interfaces()), std::vector<std::string>{"SimIF0"});
}

// A host (the tool among them) closes a device after a failed Open only when the producer
// opened it: a device the producer refused has no handle to close.
TEST_F(RealProducerTest, IsOpenTellsWhetherAFailedOpenLeftTheDeviceOpen) {
  OpenTree(OpenUpTo::kInterface);
  std::int32_t error = 0;
  sim_.InjectResult("IFOpenDevice", GenTL::GC_ERR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_FALSE(tree_.device->IsOpen());

  sim_.InjectResult("DevGetPort", GenTL::GC_ERR_ERROR, 0, 1);
  EXPECT_FALSE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_TRUE(tree_.device->IsOpen());
  EXPECT_TRUE(tree_.device->Close());
  EXPECT_FALSE(tree_.device->IsOpen());
}

}  // namespace
}  // namespace kdga_test

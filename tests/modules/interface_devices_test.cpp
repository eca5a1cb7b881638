// CInterface::UpdateDevices over the simulated producer: the device list rebuilt on every
// successful update with listed devices kept, failures leaving the list as it was.
#include <gtest/gtest.h>

#include "SimulatorTest.h"

namespace {

using kdga_test::IDs;
using kdga_test::SimulatorTest;
using KdGenericDeviceAccess::CInterface;
using KdGenericDeviceAccess::CSystem;
using Lines = std::vector<std::string>;

class InterfaceDevices : public SimulatorTest {
 protected:
  // An open system with the given producer and its first interface, opened or not.
  void OpenInterface(const std::string& path, bool openInterface) {
    system_ = std::make_shared<CSystem>(path);
    ASSERT_TRUE(system_->Open());
    ASSERT_TRUE(system_->UpdateInterfaces(0));
    ASSERT_FALSE(system_->Interfaces()->empty());
    interface_ = (*system_->Interfaces())[0];
    if (openInterface) {
      ASSERT_TRUE(interface_->Open());
    }
    log_->Clear();
  }
  void TearDown() override {
    interface_.reset();
    system_.reset();
    SimulatorTest::TearDown();
  }

  std::shared_ptr<CSystem> system_;
  std::shared_ptr<CInterface> interface_;
};

TEST_F(InterfaceDevices, ListsTheDevicesInProducerOrder) {
  OpenInterface(KDSIM_PRODUCER_PATH, true);
  const auto* list = &interface_->Devices();
  EXPECT_TRUE(interface_->UpdateDevices(250));
  EXPECT_EQ(sim_.LastCallArg("IFUpdateDeviceList", 0), 250u);
  EXPECT_EQ(IDs(interface_->Devices()), (Lines{"SimDev0", "SimDev1"}));
  EXPECT_EQ(&interface_->Devices(), list);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(InterfaceDevices, RebuildsAlsoWithoutChangeAndKeepsListedDevices) {
  OpenInterface(KDSIM_PRODUCER_PATH, true);
  ASSERT_TRUE(interface_->UpdateDevices(0));
  const auto before = interface_->Devices();
  EXPECT_TRUE(interface_->UpdateDevices(0));  // producer reports no change
  EXPECT_EQ(interface_->Devices(), before);
  EXPECT_EQ(sim_.CallCount("IFGetNumDevices"), 2u);

  sim_.RemoveDevice("SimDev0");
  sim_.AddDevice("SimIF0", "SimDev2");
  EXPECT_TRUE(interface_->UpdateDevices(0));
  const auto& after = interface_->Devices();
  EXPECT_EQ(IDs(after), (Lines{"SimDev1", "SimDev2"}));
  EXPECT_EQ(after[0], before[1]);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(InterfaceDevices, NeverOpenedInterfacePassesZeroHandle) {
  OpenInterface(KDSIM_PRODUCER_PATH, false);
  EXPECT_FALSE(interface_->UpdateDevices(0));
  EXPECT_EQ(Bodies(), Lines{"Error '-1006' after execution of procedure 'IFUpdateDeviceList' in "
                            "'CInterface UpdateDevices'."});
  EXPECT_TRUE(interface_->Devices().empty());
}

TEST_F(InterfaceDevices, FailedUpdateLeavesTheListAsItWas) {
  struct FailCase {
    const char* entryPoint;
    std::uint64_t skipCalls;  // the third ID: two calls per ID
  };
  const FailCase cases[] = {{"IFUpdateDeviceList", 0},
                            {"IFGetNumDevices", 0},
                            {"IFGetDeviceID", 4},
                            {"IFGetDeviceID", 5}};
  for (const FailCase& c : cases) {
    sim_.Reset();
    sim_.AddDevice("SimIF0", "SimDev2");
    OpenInterface(KDSIM_PRODUCER_PATH, true);
    ASSERT_TRUE(interface_->UpdateDevices(0));
    const auto before = interface_->Devices();
    sim_.AddDevice("SimIF0", "SimDev3");
    sim_.ClearCallLog();
    log_->Clear();
    sim_.InjectResult(c.entryPoint, GenTL::GC_ERR_IO, c.skipCalls, 1);
    EXPECT_FALSE(interface_->UpdateDevices(0)) << c.entryPoint;
    EXPECT_EQ(Bodies(), Lines{std::string("Error '-1010' after execution of procedure '") +
                              c.entryPoint + "' in 'CInterface UpdateDevices'."});
    EXPECT_EQ(interface_->Devices(), before) << c.entryPoint;
    interface_.reset();
    system_.reset();
  }
}

TEST_F(InterfaceDevices, MissingEntryPointsEndTheUpdate) {
  for (const char* entryPoint : {"IFUpdateDeviceList", "IFGetNumDevices", "IFGetDeviceID"}) {
    const std::string path =
        std::string(KDSIM_PRODUCER_DIR) + "/KdSimProducer_Without" + entryPoint + ".cti";
    kdsim::Control variant(path);
    variant.Reset();
    OpenInterface(path, true);
    EXPECT_FALSE(interface_->UpdateDevices(0));
    EXPECT_EQ(Bodies(), Lines{std::string("Could not find the procedure '") + entryPoint + "'."});
    EXPECT_TRUE(interface_->Devices().empty());
    interface_.reset();
    system_.reset();
    variant.Reset();
  }
}

}  // namespace

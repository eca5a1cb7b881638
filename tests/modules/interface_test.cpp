// CInterface over the simulated producer: information without opening, open and close,
// feature maps, and the variant without TLGetInterfaceInfo.
#include <gtest/gtest.h>

#include <algorithm>

#include "SimulatorTest.h"

namespace {

using kdga_test::IDs;
using kdga_test::SimulatorTest;
using KdGenericDeviceAccess::CInterface;
using KdGenericDeviceAccess::CSystem;
using Lines = std::vector<std::string>;

class InterfaceTest : public SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    system_ = OpenSystem();
    const auto interfaces = UpdatedInterfaces(*system_);
    ASSERT_EQ(interfaces.size(), 1u);
    interface_ = interfaces[0];
  }
  void TearDown() override {
    interface_.reset();
    system_.reset();
    SimulatorTest::TearDown();
  }

  std::shared_ptr<CSystem> system_;
  std::shared_ptr<CInterface> interface_;
};

TEST_F(InterfaceTest, InformationWithoutOpening) {
  EXPECT_EQ(interface_->GetID(), "SimIF0");
  EXPECT_EQ(interface_->GetDisplayName(), std::optional<std::string>("Simulated Interface 0"));
  EXPECT_EQ(sim_.LastCallText("TLGetInterfaceInfo"), "SimIF0");
  EXPECT_EQ(sim_.LastCallArg("TLGetInterfaceInfo", 0),
            static_cast<std::uint64_t>(GenTL::INTERFACE_INFO_DISPLAYNAME));
  EXPECT_EQ(interface_->GetTLType(), std::optional<std::string>("Custom"));
  EXPECT_EQ(sim_.LastCallArg("TLGetInterfaceInfo", 0),
            static_cast<std::uint64_t>(GenTL::INTERFACE_INFO_TLTYPE));
  EXPECT_EQ(sim_.CallCount("TLOpenInterface"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_TRUE(interface_->Devices().empty());
  EXPECT_EQ(interface_->FeatureMap(), nullptr);
}

TEST_F(InterfaceTest, FailedInformationIsReportedWithItsContext) {
  sim_.InjectResult("TLGetInterfaceInfo", GenTL::GC_ERR_INVALID_ID);
  EXPECT_EQ(interface_->GetDisplayName(), std::nullopt);
  EXPECT_EQ(interface_->GetTLType(), std::nullopt);
  EXPECT_EQ(Bodies(), (Lines{"Error '-1007' after execution of procedure 'TLGetInterfaceInfo' in "
                             "'CInterface GetDisplayName'.",
                             "Error '-1007' after execution of procedure 'TLGetInterfaceInfo' in "
                             "'CInterface GetTLType'."}));
}

TEST_F(InterfaceTest, OpenBuildsAFeatureMap) {
  EXPECT_TRUE(interface_->Open());
  EXPECT_EQ(sim_.LastCallText("TLOpenInterface"), "SimIF0");
  EXPECT_NE(interface_->FeatureMap(), nullptr);
}

TEST_F(InterfaceTest, StaysOpenWhileListedAcrossUpdates) {
  ASSERT_TRUE(interface_->Open());
  sim_.AddInterface("SimIF1");
  EXPECT_TRUE(system_->UpdateInterfaces(0));
  EXPECT_EQ(IDs(*system_->Interfaces()), (Lines{"SimIF0", "SimIF1"}));
  EXPECT_EQ((*system_->Interfaces())[0], interface_);
  EXPECT_TRUE(interface_->Close());
}

TEST_F(InterfaceTest, DroppedFromTheSystemListItKeepsWorking) {
  ASSERT_TRUE(interface_->Open());
  sim_.RemoveInterface("SimIF0");
  EXPECT_TRUE(system_->UpdateInterfaces(0));
  EXPECT_TRUE(system_->Interfaces()->empty());
  EXPECT_TRUE(interface_->Close());
  EXPECT_EQ(sim_.CallCount("IFClose"), 1u);
}

TEST_F(InterfaceTest, OpenOnOpenInterfaceKeepsHandleAndMapWhenRefused) {
  ASSERT_TRUE(interface_->Open());
  const auto map = interface_->FeatureMap();
  log_->Clear();
  EXPECT_FALSE(interface_->Open());
  EXPECT_EQ(Bodies(), Lines{"Error '-1004' after execution of procedure 'TLOpenInterface' in "
                            "'CInterface Open'."});
  EXPECT_EQ(interface_->FeatureMap(), map);
  EXPECT_TRUE(interface_->Close());
}

TEST_F(InterfaceTest, ReopenGivesANewMapAndTheOldOneStaysReadable) {
  ASSERT_TRUE(interface_->Open());
  const auto first = interface_->FeatureMap();
  ASSERT_TRUE(interface_->Close());
  ASSERT_TRUE(interface_->Open());
  EXPECT_NE(interface_->FeatureMap(), first);
  EXPECT_FALSE(first->Features().empty());
  EXPECT_NE(first->XMLContent(), std::nullopt);
}

TEST_F(InterfaceTest, CloseClearsTheHandleOnlyOnSuccess) {
  ASSERT_TRUE(interface_->Open());
  log_->Clear();
  sim_.InjectResult("IFClose", GenTL::GC_ERR_BUSY, 0, 1);
  EXPECT_FALSE(interface_->Close());
  EXPECT_EQ(Bodies(),
            Lines{"Error '-1022' after execution of procedure 'IFClose' in 'CInterface Close'."});
  log_->Clear();
  EXPECT_TRUE(interface_->Close());  // the handle was kept
  EXPECT_TRUE(log_->Lines().empty());
  // Now the handle is 0, which the producer refuses.
  EXPECT_FALSE(interface_->Close());
  EXPECT_EQ(Bodies(),
            Lines{"Error '-1006' after execution of procedure 'IFClose' in 'CInterface Close'."});
}

TEST_F(InterfaceTest, CloseOfNeverOpenedInterfacePassesZeroHandle) {
  EXPECT_FALSE(interface_->Close());
  EXPECT_EQ(Bodies(),
            Lines{"Error '-1006' after execution of procedure 'IFClose' in 'CInterface Close'."});
}

TEST_F(InterfaceTest, OpenFailureIsOneLine) {
  sim_.InjectResult("TLOpenInterface", GenTL::GC_ERR_ACCESS_DENIED, 0, 1);
  EXPECT_FALSE(interface_->Open());
  EXPECT_EQ(Bodies(), Lines{"Error '-1005' after execution of procedure 'TLOpenInterface' in "
                            "'CInterface Open'."});
  EXPECT_EQ(interface_->FeatureMap(), nullptr);
}

TEST(InterfaceWithoutDescription, OpenWritesTheNoFeaturesNoticeAndSucceeds) {
  auto log = std::make_shared<kdga_test::RecordingLog>();
  KdGenericDeviceAccess::CGlobals::RegisterLogger(log);
  kdsim::Control variant(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
  variant.Reset();
  {
    CSystem system(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
    ASSERT_TRUE(system.Open());
    ASSERT_TRUE(system.UpdateInterfaces(0));
    const auto& interface = (*system.Interfaces())[0];
    log->Clear();
    EXPECT_TRUE(interface->Open());
    ASSERT_NE(interface->FeatureMap(), nullptr);
    EXPECT_TRUE(interface->FeatureMap()->Features().empty());
    const Lines lines = kdga_test::Bodies(*log);
    const std::string notice = "No features could be found for the module 'Interface'.";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), notice);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), notice), 1);
  }
  variant.Reset();
  KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr);
}

TEST(InterfaceWithoutInfo, GettersReportTheMissingEntryPointAndTheRestWorks) {
  auto log = std::make_shared<kdga_test::RecordingLog>();
  KdGenericDeviceAccess::CGlobals::RegisterLogger(log);
  kdsim::Control variant(KDSIM_PRODUCER_WITHOUT_TLGetInterfaceInfo_PATH);
  variant.Reset();
  {
    CSystem system(KDSIM_PRODUCER_WITHOUT_TLGetInterfaceInfo_PATH);
    ASSERT_TRUE(system.Open());
    ASSERT_TRUE(system.UpdateInterfaces(0));
    ASSERT_EQ(IDs(*system.Interfaces()), Lines{"SimIF0"});
    const auto& interface = (*system.Interfaces())[0];
    log->Clear();
    EXPECT_EQ(interface->GetDisplayName(), std::nullopt);
    EXPECT_EQ(interface->GetTLType(), std::nullopt);
    EXPECT_EQ(kdga_test::Bodies(*log),
              Lines(2, "Could not find the procedure 'TLGetInterfaceInfo'."));
    EXPECT_TRUE(interface->Open());
    EXPECT_TRUE(interface->Close());
  }
  variant.Reset();
  KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr);
}

}  // namespace

// CSystem over the simulated producer and its variants: open, close and destruction
// sequences, information getters, the interface list, bad producer paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "SimulatorTest.h"

namespace {

using kdga_test::IDs;
using kdga_test::SimulatorTest;
using KdGenericDeviceAccess::CGlobals;
using KdGenericDeviceAccess::CSystem;
using Lines = std::vector<std::string>;

const std::string kProducer = KDSIM_PRODUCER_PATH;

using SystemOpen = SimulatorTest;

TEST_F(SystemOpen, InitialisesOpensAndBuildsTheFeatureMap) {
  CSystem system(kProducer);
  EXPECT_EQ(system.Interfaces(), nullptr);
  EXPECT_EQ(system.FeatureMap(), nullptr);
  ASSERT_TRUE(system.Open());
  ASSERT_NE(system.Interfaces(), nullptr);
  EXPECT_TRUE(system.Interfaces()->empty());
  EXPECT_NE(system.FeatureMap(), nullptr);
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
  EXPECT_EQ(sim_.CallCount("TLOpen"), 1u);
}

TEST_F(SystemOpen, WritesTheNoFeaturesNoticeAndSucceedsWithoutDescription) {
  kdsim::Control variant(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
  variant.Reset();
  {
    CSystem system(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
    EXPECT_TRUE(system.Open());
    ASSERT_NE(system.FeatureMap(), nullptr);
    EXPECT_TRUE(system.FeatureMap()->Features().empty());
    const Lines lines = Bodies();
    const std::string notice = "No features could be found for the module 'System'.";
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), notice);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), notice), 1);
  }
  variant.Reset();
}

TEST_F(SystemOpen, TouchesNothingBeforeOpen) {
  { CSystem system(kProducer); }
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 0u);
  EXPECT_EQ(sim_.CallCount("TLClose"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SystemOpen, WorksBehindMakeShared) {
  const auto system = std::make_shared<CSystem>(kProducer);
  EXPECT_TRUE(system->Open());
}

struct BadPathCase {
  const char* what;
  std::string path;
  std::string expectedLine;
};

TEST_F(SystemOpen, BadProducerPathIsOneLineAndFalse) {
  const std::string textFile = ::testing::TempDir() + "kdga_system_text.cti";
  std::ofstream(textFile) << "not a library\n";
  const auto notLoaded = [](const std::string& path) {
    return "Could not load the system dll '" + path + "'.";
  };
  const BadPathCase cases[] = {
      {"missing file", "/nonexistent/Producer.cti", notLoaded("/nonexistent/Producer.cti")},
      {"directory", ::testing::TempDir(), notLoaded(::testing::TempDir())},
      {"text file", textFile, notLoaded(textFile)},
      {"empty path", "", notLoaded("")},
      {"library that is no producer", "libz.so.1", "Could not find the procedure 'GCInitLib'."},
      {"producer without GCInitLib", KDSIM_PRODUCER_WITHOUT_GCInitLib_PATH,
       "Could not find the procedure 'GCInitLib'."},
  };
  for (const BadPathCase& c : cases) {
    log_->Clear();
    CSystem system(c.path);
    EXPECT_FALSE(system.Open()) << c.what;
    EXPECT_EQ(Bodies(), Lines{c.expectedLine}) << c.what;
    EXPECT_EQ(system.Interfaces(), nullptr) << c.what;
    EXPECT_EQ(system.FeatureMap(), nullptr) << c.what;
  }
  std::remove(textFile.c_str());
}

TEST_F(SystemOpen, FailsQuietlyWithoutLogger) {
  CGlobals::RegisterLogger(nullptr);
  CSystem missing("/nonexistent/Producer.cti");
  EXPECT_FALSE(missing.Open());
  CSystem system(kProducer);
  EXPECT_TRUE(system.Open());
  EXPECT_EQ(system.GetID(), std::optional<std::string>("KdSimTL"));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SystemOpen, InitLibErrorIsReportedForTheFile) {
  sim_.InjectResult("GCInitLib", GenTL::GC_ERR_ERROR);
  CSystem system(kProducer);
  EXPECT_FALSE(system.Open());
  EXPECT_EQ(Bodies(), Lines{"Error '-1001' after execution of procedure 'GCInitLib' in 'CSystem "
                            "ctor for file " +
                            kProducer + "'."});
  EXPECT_EQ(system.Interfaces(), nullptr);
  EXPECT_EQ(sim_.CallCount("TLOpen"), 0u);
  // The library stays loaded: the getters reach the producer.
  system.GetVendor();
  EXPECT_EQ(sim_.CallCount("GCGetInfo"), 1u);
}

TEST_F(SystemOpen, TLOpenErrorLeavesAnEmptyListAndNoFeatureMap) {
  sim_.InjectResult("TLOpen", GenTL::GC_ERR_INVALID_PARAMETER, 0, 1);
  CSystem system(kProducer);
  EXPECT_FALSE(system.Open());
  EXPECT_EQ(Bodies(),
            Lines{"Error '-1009' after execution of procedure 'TLOpen' in 'CSystem Open'."});
  ASSERT_NE(system.Interfaces(), nullptr);
  EXPECT_TRUE(system.Interfaces()->empty());
  EXPECT_EQ(system.FeatureMap(), nullptr);
}

TEST_F(SystemOpen, RepeatedOpenRepeatsEveryStep) {
  CSystem system(kProducer);
  ASSERT_TRUE(system.Open());
  const auto firstList = system.Interfaces();
  log_->Clear();
  // The producer refuses a second GCInitLib; the list of the first Open stays.
  EXPECT_FALSE(system.Open());
  EXPECT_EQ(Bodies(), Lines{"Error '-1004' after execution of procedure 'GCInitLib' in 'CSystem "
                            "ctor for file " +
                            kProducer + "'."});
  EXPECT_EQ(system.Interfaces(), firstList);

  ASSERT_TRUE(system.Close());
  log_->Clear();
  const auto firstMap = system.FeatureMap();
  ASSERT_TRUE(system.Open());
  EXPECT_NE(system.Interfaces(), firstList);
  EXPECT_NE(system.FeatureMap(), firstMap);
  EXPECT_FALSE(firstMap->Features().empty());  // the host's old map stays usable
}

using SystemInfo = SimulatorTest;

TEST_F(SystemInfo, GettersReadTheProducerTexts) {
  const auto system = OpenSystem();
  struct TextCase {
    std::optional<std::string> (CSystem::*getter)();
    std::int32_t command;
    std::optional<std::string> expected;
  };
  const TextCase cases[] = {
      {&CSystem::GetID, 0, "KdSimTL"},
      {&CSystem::GetVendor, 1, "KdSim"},
      {&CSystem::GetModel, 2, "KdSimProducer"},
      {&CSystem::GetVersion, 3, "1.5"},
      {&CSystem::GetTLType, 4, "Custom"},
      {&CSystem::GetPath, 6, kProducer},
      {&CSystem::GetDisplayName, 7, "KdSim Producer"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(((*system).*c.getter)(), c.expected) << "command " << c.command;
    EXPECT_EQ(sim_.LastCallArg("GCGetInfo", 0), static_cast<std::uint64_t>(c.command));
  }
  EXPECT_EQ(system->GetMajorTLVersion(), 1u);
  EXPECT_EQ(system->GetMinorTLVersion(), 5u);
  sim_.SetGenTLVersion(2, 17);
  EXPECT_EQ(system->GetMajorTLVersion(), 2u);
  EXPECT_EQ(system->GetMinorTLVersion(), 17u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SystemInfo, FailedGettersGiveNoTextOrZeroWithTheirContext) {
  const auto system = OpenSystem();
  sim_.InjectResult("GCGetInfo", GenTL::GC_ERR_NOT_AVAILABLE);
  struct FailCase {
    const char* context;
    bool (*call)(CSystem&);
  };
  const FailCase cases[] = {
      {"CSystem GetID", [](CSystem& s) { return s.GetID() == std::nullopt; }},
      {"CSystem GetVendor", [](CSystem& s) { return s.GetVendor() == std::nullopt; }},
      {"CSystem GetModel", [](CSystem& s) { return s.GetModel() == std::nullopt; }},
      {"CSystem GetVersion", [](CSystem& s) { return s.GetVersion() == std::nullopt; }},
      {"CSystem GetTLType", [](CSystem& s) { return s.GetTLType() == std::nullopt; }},
      {"CSystem GetPath", [](CSystem& s) { return s.GetPath() == std::nullopt; }},
      {"CSystem GetDisplayName", [](CSystem& s) { return s.GetDisplayName() == std::nullopt; }},
      {"CSystem GetMajorTLVersion", [](CSystem& s) { return s.GetMajorTLVersion() == 0; }},
      {"CSystem GetMinorTLVersion", [](CSystem& s) { return s.GetMinorTLVersion() == 0; }},
  };
  for (const FailCase& c : cases) {
    log_->Clear();
    EXPECT_TRUE(c.call(*system)) << c.context;
    EXPECT_EQ(Bodies(), Lines{std::string("Error '-1014' after execution of procedure "
                                          "'GCGetInfo' in '") +
                              c.context + "'."});
  }
}

TEST_F(SystemInfo, GettersBeforeOpenReportTheMissingEntryPoint) {
  CSystem system(kProducer);
  EXPECT_EQ(system.GetID(), std::nullopt);
  EXPECT_EQ(system.GetMajorTLVersion(), 0u);
  EXPECT_EQ(Bodies(), Lines(2, "Could not find the procedure 'GCGetInfo'."));
}

TEST_F(SystemInfo, RemovedTextIsReportedByTheProducer) {
  const auto system = OpenSystem();
  sim_.SetInfoText(GenTL::TL_INFO_MODEL, nullptr);
  EXPECT_EQ(system->GetModel(), std::nullopt);
  EXPECT_EQ(Bodies(), Lines{"Error '-1014' after execution of procedure 'GCGetInfo' in 'CSystem "
                            "GetModel'."});
}

TEST_F(SystemInfo, EmptyTextIsTheEmptyText) {
  const auto system = OpenSystem();
  sim_.SetInfoText(GenTL::TL_INFO_VENDOR, "");
  EXPECT_EQ(system->GetVendor(), std::optional<std::string>(""));
  EXPECT_TRUE(log_->Lines().empty());
}

using SystemClose = SimulatorTest;

TEST_F(SystemClose, ClosesTransportLayerAndLibrary) {
  const auto system = OpenSystem();
  EXPECT_TRUE(system->Close());
  EXPECT_EQ(sim_.CallCount("TLClose"), 1u);
  EXPECT_EQ(sim_.CallCount("GCCloseLib"), 1u);
  EXPECT_TRUE(log_->Lines().empty());
  // The list and the map stay as they were.
  EXPECT_NE(system->Interfaces(), nullptr);
  EXPECT_NE(system->FeatureMap(), nullptr);
}

TEST_F(SystemClose, SecondClosePassesZeroHandleAndReportsTheRefusal) {
  const auto system = OpenSystem();
  ASSERT_TRUE(system->Close());
  EXPECT_FALSE(system->Close());
  // After GCCloseLib the producer refuses everything.
  EXPECT_EQ(Bodies(), Lines{"Error '-1002' after execution of procedure 'TLClose' in 'CSystem "
                            "close'."});
  EXPECT_EQ(sim_.CallCount("GCCloseLib"), 1u);
}

TEST_F(SystemClose, FailureOfEitherCallIsReportedAsClose) {
  struct CloseCase {
    const char* entryPoint;
    std::uint64_t tlCloseCalls;
    std::uint64_t closeLibCalls;
  };
  for (const CloseCase& c : {CloseCase{"TLClose", 1, 0}, CloseCase{"GCCloseLib", 1, 1}}) {
    sim_.Reset();
    const auto system = OpenSystem();
    sim_.InjectResult(c.entryPoint, GenTL::GC_ERR_BUSY, 0, 1);
    EXPECT_FALSE(system->Close()) << c.entryPoint;
    EXPECT_EQ(Bodies(), Lines{std::string("Error '-1022' after execution of procedure '") +
                              c.entryPoint + "' in 'CSystem close'."});
    EXPECT_EQ(sim_.CallCount("TLClose"), c.tlCloseCalls);
    EXPECT_EQ(sim_.CallCount("GCCloseLib"), c.closeLibCalls);
  }
}

TEST_F(SystemClose, MissingEntryPointsAreReported) {
  for (const char* path :
       {KDSIM_PRODUCER_WITHOUT_TLClose_PATH, KDSIM_PRODUCER_WITHOUT_GCCloseLib_PATH}) {
    kdsim::Control variant(path);
    variant.Reset();
    {
      CSystem system(path);
      ASSERT_TRUE(system.Open());
      log_->Clear();
      EXPECT_FALSE(system.Close());
      const std::string missing =
          std::string(path).find("TLClose") != std::string::npos ? "TLClose" : "GCCloseLib";
      EXPECT_EQ(Bodies(), Lines{"Could not find the procedure '" + missing + "'."});
      log_->Clear();
    }
    // The handle stayed set, so the destructor tried to close once more.
    EXPECT_EQ(log_->Lines().size(), 1u);
    variant.Reset();
  }
}

using SystemDestroy = SimulatorTest;

TEST_F(SystemDestroy, OpenSystemIsClosedThenFreed) {
  OpenSystem().reset();
  EXPECT_EQ(sim_.CallCount("TLClose"), 1u);
  EXPECT_EQ(sim_.CallCount("GCCloseLib"), 1u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SystemDestroy, ClosedSystemIsOnlyFreed) {
  auto system = OpenSystem();
  ASSERT_TRUE(system->Close());
  system.reset();
  EXPECT_EQ(sim_.CallCount("TLClose"), 1u);
  EXPECT_EQ(sim_.CallCount("GCCloseLib"), 1u);
}

TEST_F(SystemDestroy, ChildrenFailWithMissingEntryPointAfterwards) {
  auto system = OpenSystem();
  const auto interfaces = UpdatedInterfaces(*system);
  ASSERT_EQ(interfaces.size(), 1u);
  const auto map = system->FeatureMap();
  system.reset();
  log_->Clear();
  EXPECT_EQ(interfaces[0]->GetID(), "SimIF0");
  EXPECT_EQ(interfaces[0]->GetDisplayName(), std::nullopt);
  EXPECT_FALSE(interfaces[0]->Open());
  EXPECT_FALSE(interfaces[0]->Close());
  EXPECT_EQ(Bodies(), (Lines{"Could not find the procedure 'TLGetInterfaceInfo'.",
                             "Could not find the procedure 'TLOpenInterface'.",
                             "Could not find the procedure 'IFClose'."}));
  EXPECT_FALSE(map->Features().empty());
}

TEST_F(SystemDestroy, ChildrenInUseOnOtherThreadsMeanwhile) {
  auto system = OpenSystem();
  const auto interfaces = UpdatedInterfaces(*system);
  ASSERT_EQ(interfaces.size(), 1u);
  std::atomic<bool> stop{false};
  std::vector<std::thread> users;
  for (int t = 0; t < 4; ++t) {
    users.emplace_back([&] {
      while (!stop) {
        interfaces[0]->GetDisplayName();
        interfaces[0]->GetTLType();
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  system.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  for (std::thread& user : users) user.join();
  log_->Clear();
  EXPECT_EQ(interfaces[0]->GetTLType(), std::nullopt);
  EXPECT_EQ(Bodies(), Lines{"Could not find the procedure 'TLGetInterfaceInfo'."});
}

using SystemInterfaces = SimulatorTest;

TEST_F(SystemInterfaces, UpdateListsTheInterfacesAndThenReportsNoChange) {
  const auto system = OpenSystem();
  const auto list = system->Interfaces();
  EXPECT_TRUE(system->UpdateInterfaces(100));
  EXPECT_EQ(sim_.LastCallArg("TLUpdateInterfaceList", 0), 100u);
  EXPECT_EQ(IDs(*list), Lines{"SimIF0"});
  const auto first = (*list)[0];
  EXPECT_FALSE(system->UpdateInterfaces(0));
  EXPECT_EQ(system->Interfaces(), list);
  EXPECT_EQ((*list)[0], first);
  EXPECT_EQ(sim_.CallCount("TLGetNumInterfaces"), 1u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(SystemInterfaces, RebuildKeepsListedObjectsInProducerOrder) {
  const auto system = OpenSystem();
  const auto before = UpdatedInterfaces(*system);
  sim_.ClearInterfaces();
  sim_.AddInterface("SimIF1", "Second", "GigEVision");
  sim_.AddInterface("SimIF0", "First", "Custom");
  EXPECT_TRUE(system->UpdateInterfaces(0));
  const auto& after = *system->Interfaces();
  EXPECT_EQ(IDs(after), (Lines{"SimIF1", "SimIF0"}));
  EXPECT_EQ(after[1], before[0]);
  EXPECT_EQ(after[0]->GetTLType(), std::optional<std::string>("GigEVision"));
}

TEST_F(SystemInterfaces, FailedUpdateLeavesTheListAsItWas) {
  struct FailCase {
    const char* entryPoint;
    std::uint64_t skipCalls;  // the third ID: two calls per ID
  };
  const FailCase cases[] = {{"TLUpdateInterfaceList", 0},
                            {"TLGetNumInterfaces", 0},
                            {"TLGetInterfaceID", 4},
                            {"TLGetInterfaceID", 5}};
  for (const FailCase& c : cases) {
    sim_.Reset();
    sim_.ClearInterfaces();
    for (const char* id : {"A", "B", "C"}) sim_.AddInterface(id);
    const auto system = OpenSystem();
    const auto before = UpdatedInterfaces(*system);
    sim_.AddInterface("D");
    sim_.ClearCallLog();
    sim_.InjectResult(c.entryPoint, GenTL::GC_ERR_IO, c.skipCalls, 1);
    EXPECT_FALSE(system->UpdateInterfaces(0)) << c.entryPoint;
    EXPECT_EQ(Bodies(), Lines{std::string("Error '-1010' after execution of procedure '") +
                              c.entryPoint + "' in 'CSystem UpdateInterfaces'."});
    EXPECT_EQ(*system->Interfaces(), before) << c.entryPoint;
  }
}

TEST_F(SystemInterfaces, MissingEntryPointsEndTheUpdate) {
  for (const char* entryPoint :
       {"TLUpdateInterfaceList", "TLGetNumInterfaces", "TLGetInterfaceID"}) {
    const std::string path =
        std::string(KDSIM_PRODUCER_DIR) + "/KdSimProducer_Without" + entryPoint + ".cti";
    kdsim::Control variant(path);
    variant.Reset();
    {
      CSystem system(path);
      ASSERT_TRUE(system.Open());
      log_->Clear();
      EXPECT_FALSE(system.UpdateInterfaces(0));
      EXPECT_EQ(Bodies(), Lines{std::string("Could not find the procedure '") + entryPoint + "'."});
      EXPECT_TRUE(system.Interfaces()->empty());
    }
    variant.Reset();
  }
}

TEST_F(SystemInterfaces, UpdateBeforeOpenReportsTheMissingEntryPoint) {
  CSystem system(kProducer);
  EXPECT_FALSE(system.UpdateInterfaces(0));
  EXPECT_EQ(Bodies(), Lines{"Could not find the procedure 'TLUpdateInterfaceList'."});
  EXPECT_EQ(system.Interfaces(), nullptr);
}

TEST_F(SystemInterfaces, UpdateOnClosedTransportLayerReportsTheProducerError) {
  const auto system = OpenSystem();
  ASSERT_TRUE(system->Close());
  EXPECT_FALSE(system->UpdateInterfaces(0));
  EXPECT_EQ(Bodies(), Lines{"Error '-1002' after execution of procedure 'TLUpdateInterfaceList' "
                            "in 'CSystem UpdateInterfaces'."});
}

}  // namespace

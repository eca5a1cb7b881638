// CDevice over the simulated producer: identity texts with the producer-version gate, access
// status, the open steps and where a failure leaves the device, the data-stream enumeration,
// close.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "device_fixture.h"

namespace {

using kdga_test::CaughtFailureLine;
using kdga_test::DeviceTreeTest;
using kdga_test::GenTLErrorLine;
using kdga_test::IDs;
using kdga_test::Lines;
using kdga_test::MissingEntryPointLine;
using kdga_test::NoFeaturesLine;
using kdga_test::OpenUpTo;
using kdga_test::WithoutNotices;
using KdGenericDeviceAccess::CDevice;
using KdGenericDeviceAccess::CSystem;
using Text = std::optional<std::string>;

using TextGetter = Text (CDevice::*)();

struct IdentityCase {
  const char* context;
  TextGetter getter;
  std::int32_t command;
  const char* expected;  // the simulated producer's default text for SimDev0
};

const IdentityCase kIdentityCases[] = {
    {"CDevice GetVendor", &CDevice::GetVendor, GenTL::DEVICE_INFO_VENDOR, "KdSim"},
    {"CDevice GetModel", &CDevice::GetModel, GenTL::DEVICE_INFO_MODEL, "SimCam"},
    {"CDevice GetTLType", &CDevice::GetTLType, GenTL::DEVICE_INFO_TLTYPE, "Custom"},
    {"CDevice GetDisplayName", &CDevice::GetDisplayName, GenTL::DEVICE_INFO_DISPLAYNAME,
     "SimDev0 (KdSim)"},
    {"CDevice GetUserDefinedName", &CDevice::GetUserDefinedName,
     GenTL::DEVICE_INFO_USER_DEFINED_NAME, "Operator name"},
    {"CDevice GetSerialNumber", &CDevice::GetSerialNumber, GenTL::DEVICE_INFO_SERIAL_NUMBER,
     "SN-SimDev0"},
    {"CDevice GetVersion", &CDevice::GetVersion, GenTL::DEVICE_INFO_VERSION, "1.0"},
};

class DeviceIdentity : public DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    sim_.SetDeviceInfoText("SimDev0", GenTL::DEVICE_INFO_USER_DEFINED_NAME, "Operator name");
    device_ = OpenTree(OpenUpTo::kInterface).device;
    ASSERT_NE(device_, nullptr);
  }

  std::shared_ptr<CDevice> device_;
};

TEST_F(DeviceIdentity, EveryTextComesFromTheInterfaceWithoutOpening) {
  for (const auto& c : kIdentityCases) {
    SCOPED_TRACE(c.context);
    EXPECT_EQ((device_.get()->*c.getter)(), Text(c.expected));
    EXPECT_EQ(sim_.LastCallArg("IFGetDeviceInfo", 0), static_cast<std::uint64_t>(c.command));
    EXPECT_EQ(sim_.LastCallText("IFGetDeviceInfo"), "SimDev0");
  }
  EXPECT_EQ(sim_.CallCount("IFOpenDevice"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(DeviceIdentity, FailedQueriesGiveNoTextWithTheirContext) {
  // The first call of the two fails for the first getter, the second call for the others.
  for (const auto& c : kIdentityCases) {
    SCOPED_TRACE(c.context);
    const bool fetchFails = &c != &kIdentityCases[0];
    sim_.InjectResult("IFGetDeviceInfo", GenTL::GC_ERR_INVALID_ID, fetchFails ? 1 : 0, 1);
    log_->Clear();
    EXPECT_EQ((device_.get()->*c.getter)(), std::nullopt);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1007, "IFGetDeviceInfo", c.context)});
    sim_.InjectResult("IFGetDeviceInfo", 0);
  }
}

TEST_F(DeviceIdentity, AfterTheSystemIsDestroyedEveryQueryMissesItsEntryPoint) {
  tree_.system.reset();
  tree_.interface.reset();
  for (const auto& c : kIdentityCases) {
    SCOPED_TRACE(c.context);
    log_->Clear();
    EXPECT_EQ((device_.get()->*c.getter)(), std::nullopt);
    // The version gate asks the system first, which misses GCGetInfo, then fails itself.
    const bool gated = c.command == GenTL::DEVICE_INFO_USER_DEFINED_NAME ||
                       c.command == GenTL::DEVICE_INFO_VERSION;
    if (gated) {
      ASSERT_EQ(Bodies().size(), 2u);
      EXPECT_EQ(Bodies()[0], MissingEntryPointLine("GCGetInfo"));
      EXPECT_EQ(Bodies()[1].rfind("Exception in '" + std::string(c.context) + "'", 0), 0u);
    } else {
      EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("IFGetDeviceInfo")});
    }
  }
  log_->Clear();
  EXPECT_EQ(device_->GetAccessStatus(), 0);
  EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("IFGetDeviceInfo")});
}

struct VersionGateCase {
  const char* producerVersion;  // nullptr: the producer reports none
  bool queried;                 // the device texts are asked for at the producer
  const char* failure;          // the caught failure's text, or nullptr
};

TEST_F(DeviceIdentity, VersionGateOnUserDefinedNameAndVersion) {
  const VersionGateCase cases[] = {
      {"1.5", true, nullptr},
      {"1.4", true, nullptr},
      {"1.3.0", false, nullptr},
      {"2.0", false, nullptr},  // the major component is not looked at
      {"0.4.1.7", true, nullptr},
      {"1.12", true, nullptr},
      {"1.4.x", false, "the producer version '1.4.x' is not a version number"},
      {"1", false, "the producer version '1' is not a version number"},
      {"1.4.0.0.0", false, "the producer version '1.4.0.0.0' is not a version number"},
      {"1.-4", false, "the producer version '1.-4' is not a version number"},
      {"v1.5", false, "the producer version 'v1.5' is not a version number"},
      {"1.5 ", false, "the producer version '1.5 ' is not a version number"},
      {"", false, "the producer version '' is not a version number"},
      {"1.99999999999", false, "the producer version '1.99999999999' is not a version number"},
  };
  const struct {
    const char* context;
    TextGetter getter;
    std::int32_t command;
    const char* text;
  } gated[] = {
      {"CDevice GetUserDefinedName", &CDevice::GetUserDefinedName,
       GenTL::DEVICE_INFO_USER_DEFINED_NAME, "Operator name"},
      {"CDevice GetVersion", &CDevice::GetVersion, GenTL::DEVICE_INFO_VERSION, "1.0"},
  };
  for (const auto& c : cases) {
    for (const auto& g : gated) {
      SCOPED_TRACE(std::string(c.producerVersion) + " " + g.context);
      sim_.SetInfoText(GenTL::TL_INFO_VERSION, c.producerVersion);
      sim_.ClearCallLog();
      log_->Clear();
      const Text text = (device_.get()->*g.getter)();
      if (c.queried) {
        EXPECT_EQ(text, Text(g.text));
        EXPECT_EQ(sim_.LastCallArg("IFGetDeviceInfo", 0), static_cast<std::uint64_t>(g.command));
        EXPECT_TRUE(log_->Lines().empty());
      } else if (c.failure == nullptr) {
        EXPECT_EQ(text, Text(""));
        EXPECT_EQ(sim_.CallCount("IFGetDeviceInfo"), 0u);
        EXPECT_TRUE(log_->Lines().empty());
      } else {
        EXPECT_EQ(text, std::nullopt);
        EXPECT_EQ(sim_.CallCount("IFGetDeviceInfo"), 0u);
        EXPECT_EQ(Bodies(), Lines{CaughtFailureLine(g.context, c.failure)});
      }
    }
  }
}

TEST_F(DeviceIdentity, AbsentProducerVersionIsACaughtFailure) {
  sim_.SetInfoText(GenTL::TL_INFO_VERSION, nullptr);
  EXPECT_EQ(device_->GetVersion(), std::nullopt);
  // The system's own query reports first, then the device's caught failure.
  EXPECT_EQ(
      Bodies(),
      (Lines{GenTLErrorLine(GenTL::GC_ERR_NOT_AVAILABLE, "GCGetInfo", "CSystem GetVersion"),
             CaughtFailureLine("CDevice GetVersion", "the producer reports no version text")}));
  EXPECT_EQ(sim_.CallCount("IFGetDeviceInfo"), 0u);
}

TEST_F(DeviceIdentity, SerialNumberIsAskedWhateverTheProducerVersion) {
  sim_.SetInfoText(GenTL::TL_INFO_VERSION, "1.0");
  EXPECT_EQ(device_->GetSerialNumber(), Text("SN-SimDev0"));
  EXPECT_EQ(sim_.LastCallArg("IFGetDeviceInfo", 0),
            static_cast<std::uint64_t>(GenTL::DEVICE_INFO_SERIAL_NUMBER));
}

TEST_F(DeviceIdentity, AccessStatusWithoutAndWithOpening) {
  EXPECT_EQ(device_->GetAccessStatus(), GenTL::DEVICE_ACCESS_STATUS_READWRITE);
  EXPECT_EQ(sim_.LastCallArg("IFGetDeviceInfo", 0),
            static_cast<std::uint64_t>(GenTL::DEVICE_INFO_ACCESS_STATUS));
  sim_.SetDeviceAccessStatus("SimDev0", GenTL::DEVICE_ACCESS_STATUS_BUSY);
  EXPECT_EQ(device_->GetAccessStatus(), GenTL::DEVICE_ACCESS_STATUS_BUSY);
  sim_.SetDeviceAccessStatus("SimDev0", GenTL::DEVICE_ACCESS_STATUS_READWRITE);

  std::int32_t error = -1;
  ASSERT_TRUE(device_->Open(GenTL::DEVICE_ACCESS_READONLY, {}, {}, error));
  EXPECT_EQ(device_->GetAccessStatus(), GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY);
  EXPECT_TRUE(WithoutNotices(Bodies()).empty());

  sim_.InjectResult("IFGetDeviceInfo", GenTL::GC_ERR_INVALID_ID, 0, 1);
  log_->Clear();
  EXPECT_EQ(device_->GetAccessStatus(), GenTL::DEVICE_ACCESS_STATUS_UNKNOWN);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1007, "IFGetDeviceInfo", "CDevice GetAccessStatus")});
}

TEST_F(DeviceIdentity, MissingInfoEntryPoint) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_IFGetDeviceInfo_PATH);
  const auto device =
      OpenTree(OpenUpTo::kInterface, KDSIM_PRODUCER_WITHOUT_IFGetDeviceInfo_PATH).device;
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetVendor(), std::nullopt);
  EXPECT_EQ(device->GetVersion(), std::nullopt);  // 1.5 passes the gate, then the lookup fails
  EXPECT_EQ(device->GetAccessStatus(), 0);
  EXPECT_EQ(Bodies(), Lines(3, MissingEntryPointLine("IFGetDeviceInfo")));
  // Opening does not need it.
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
}

using DeviceOpen = DeviceTreeTest;

TEST_F(DeviceOpen, OpensListsStreamsAndBuildsBothFeatureMaps) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->FeatureMap(), nullptr);
  EXPECT_EQ(device->RemoteFeatureMap(), nullptr);
  const auto* list = &device->Datastreams();
  std::int32_t error = -1;
  ASSERT_TRUE(device->Open(GenTL::DEVICE_ACCESS_EXCLUSIVE, {}, {}, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(sim_.LastCallArg("IFOpenDevice", 0),
            static_cast<std::uint64_t>(GenTL::DEVICE_ACCESS_EXCLUSIVE));
  EXPECT_EQ(sim_.LastCallText("IFOpenDevice"), "SimDev0");
  EXPECT_EQ(sim_.CallCount("DevGetPort"), 1u);
  EXPECT_EQ(&device->Datastreams(), list);
  EXPECT_EQ(IDs(device->Datastreams()), Lines{"SimStream0"});
  EXPECT_NE(device->FeatureMap(), nullptr);
  EXPECT_NE(device->RemoteFeatureMap(), nullptr);
  EXPECT_NE(device->FeatureMap(), device->RemoteFeatureMap());
  EXPECT_EQ(sim_.CallCount("DevOpenDataStream"), 0u);  // listing opens no stream
  EXPECT_TRUE(WithoutNotices(Bodies()).empty());
  EXPECT_TRUE(device->Close());
}

TEST_F(DeviceOpen, TakesAtLeastTheTwoSettleTimes) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = -1;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(DeviceOpen, RefusedOpenReportsTheCodeAndChangesNothing) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  sim_.InjectResult("IFOpenDevice", GenTL::GC_ERR_RESOURCE_IN_USE, 0, 1);
  std::int32_t error = 0;
  EXPECT_FALSE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, GenTL::GC_ERR_RESOURCE_IN_USE);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1004, "IFOpenDevice", "CDevice Open")});
  EXPECT_TRUE(device->Datastreams().empty());
  EXPECT_EQ(device->FeatureMap(), nullptr);
  EXPECT_EQ(device->RemoteFeatureMap(), nullptr);
  EXPECT_EQ(sim_.CallCount("DevGetNumDataStreams"), 0u);
  // The handle is still 0: closing hands that to the producer.
  log_->Clear();
  EXPECT_FALSE(device->Close());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DevClose", "CDevice Close")});
}

TEST_F(DeviceOpen, AccessModeReachesTheProducerUnchanged) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = 0;
  EXPECT_FALSE(device->Open(77, {}, {}, error));
  EXPECT_EQ(sim_.LastCallArg("IFOpenDevice", 0), 77u);
  EXPECT_EQ(error, GenTL::GC_ERR_INVALID_PARAMETER);
}

TEST_F(DeviceOpen, MissingOpenEntryPointLeavesTheErrorUntouched) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_IFOpenDevice_PATH);
  const auto device =
      OpenTree(OpenUpTo::kInterface, KDSIM_PRODUCER_WITHOUT_IFOpenDevice_PATH).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = 12345;
  EXPECT_FALSE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, 12345);
  EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("IFOpenDevice")});
}

TEST_F(DeviceOpen, WithoutDevGetPortTheDeviceStaysOpenWithItsOwnMapOnly) {
  const auto& variant = UseVariant(KDSIM_PRODUCER_WITHOUT_DevGetPort_PATH);
  const auto device = OpenTree(OpenUpTo::kInterface, KDSIM_PRODUCER_WITHOUT_DevGetPort_PATH).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = -1;
  EXPECT_FALSE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(WithoutNotices(Bodies()), Lines{MissingEntryPointLine("DevGetPort")});
  EXPECT_EQ(IDs(device->Datastreams()), Lines{"SimStream0"});
  EXPECT_NE(device->FeatureMap(), nullptr);
  EXPECT_EQ(device->RemoteFeatureMap(), nullptr);
  EXPECT_EQ(variant.CallCount("IFOpenDevice"), 1u);
  EXPECT_TRUE(device->Close());  // the stored handle is the open one
}

TEST_F(DeviceOpen, FailedPortRequestStoresTheCodeAndBuildsNoRemoteMap) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  sim_.InjectResult("DevGetPort", GenTL::GC_ERR_ACCESS_DENIED, 0, 1);
  std::int32_t error = -1;
  EXPECT_FALSE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, GenTL::GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(WithoutNotices(Bodies()), Lines{GenTLErrorLine(-1005, "DevGetPort", "CDevice Open")});
  EXPECT_NE(device->FeatureMap(), nullptr);
  EXPECT_EQ(device->RemoteFeatureMap(), nullptr);
  EXPECT_TRUE(device->Close());
}

TEST_F(DeviceOpen, WithoutDescriptionsBothMapsWriteTheirNotice) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH);
  const auto device =
      OpenTree(OpenUpTo::kInterface, KDSIM_PRODUCER_WITHOUT_GCGetPortURL_PATH).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, 0);
  ASSERT_NE(device->FeatureMap(), nullptr);
  ASSERT_NE(device->RemoteFeatureMap(), nullptr);
  EXPECT_TRUE(device->RemoteFeatureMap()->Features().empty());
  const Lines lines = Bodies();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), NoFeaturesLine("Device")), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), NoFeaturesLine("Remote Device")), 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), NoFeaturesLine("Remote Device"));
}

TEST_F(DeviceOpen, SecondOpenRebuildsStreamsAndMapsAndDropsTheOldOnes) {
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = -1;
  ASSERT_TRUE(device->Open(GenTL::DEVICE_ACCESS_READONLY, {}, {}, error));
  const auto oldStream = device->Datastreams().at(0);
  const auto oldMap = device->FeatureMap();
  const auto oldRemote = device->RemoteFeatureMap();
  ASSERT_TRUE(device->Open(GenTL::DEVICE_ACCESS_READONLY, {}, {}, error));
  EXPECT_EQ(sim_.CallCount("IFOpenDevice"), 2u);
  ASSERT_EQ(IDs(device->Datastreams()), Lines{"SimStream0"});
  EXPECT_NE(device->Datastreams()[0], oldStream);
  EXPECT_NE(device->FeatureMap(), oldMap);
  EXPECT_NE(device->RemoteFeatureMap(), oldRemote);
  // What the host kept is still usable.
  EXPECT_EQ(oldStream->GetID(), "SimStream0");
  EXPECT_EQ(oldMap->Features().size(), device->FeatureMap()->Features().size());
}

TEST_F(DeviceOpen, CloseTwiceHandsTheZeroHandleToTheProducer) {
  const auto device = OpenTree(OpenUpTo::kDevice).device;
  ASSERT_NE(device, nullptr);
  const auto map = device->FeatureMap();
  EXPECT_TRUE(device->Close());
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_FALSE(device->Close());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "DevClose", "CDevice Close")});
  // Closing leaves the lists and maps alone.
  EXPECT_EQ(IDs(device->Datastreams()), Lines{"SimStream0"});
  EXPECT_EQ(device->FeatureMap(), map);
}

TEST_F(DeviceOpen, RefusedCloseKeepsTheDeviceOpen) {
  const auto device = OpenTree(OpenUpTo::kDevice).device;
  ASSERT_NE(device, nullptr);
  sim_.InjectResult("DevClose", GenTL::GC_ERR_BUSY, 0, 1);
  EXPECT_FALSE(device->Close());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1022, "DevClose", "CDevice Close")});
  EXPECT_TRUE(device->Close());
}

TEST_F(DeviceOpen, MissingCloseEntryPoint) {
  UseVariant(KDSIM_PRODUCER_WITHOUT_DevClose_PATH);
  const auto device = OpenTree(OpenUpTo::kDevice, KDSIM_PRODUCER_WITHOUT_DevClose_PATH).device;
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->Close());
  EXPECT_EQ(Bodies(), Lines{MissingEntryPointLine("DevClose")});
}

TEST_F(DeviceOpen, StaysOpenAcrossDeviceListUpdates) {
  const auto& tree = OpenTree(OpenUpTo::kDevice);
  ASSERT_NE(tree.device, nullptr);
  sim_.AddDevice("SimIF0", "SimDev2");
  for (int update = 0; update < 3; ++update) {
    ASSERT_TRUE(tree.interface->UpdateDevices(0));
  }
  EXPECT_EQ(IDs(tree.interface->Devices()), (Lines{"SimDev0", "SimDev1", "SimDev2"}));
  EXPECT_EQ(tree.interface->Devices()[0], tree.device);
  EXPECT_EQ(sim_.CallCount("IFOpenDevice"), 1u);
  EXPECT_EQ(tree.device->GetAccessStatus(), GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE);
  EXPECT_TRUE(tree.device->Close());
}

using DeviceStreams = DeviceTreeTest;

TEST_F(DeviceStreams, ListsEveryStreamInProducerOrder) {
  const char* const ids[] = {"StreamA", "StreamB", "StreamC"};
  sim_.SetDeviceStreams("SimDev0", ids, 3);
  const auto device = OpenTree(OpenUpTo::kDevice).device;
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(IDs(device->Datastreams()), (Lines{"StreamA", "StreamB", "StreamC"}));
  EXPECT_EQ(sim_.LastCallArg("DevGetDataStreamID", 0), 2u);
}

TEST_F(DeviceStreams, FailingSecondIDKeepsTheFirstStreamAndOpenSucceeds) {
  const char* const ids[] = {"StreamA", "StreamB", "StreamC"};
  sim_.SetDeviceStreams("SimDev0", ids, 3);
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  // Every ID takes two calls: the size query of the second stream is the third call.
  sim_.InjectResult("DevGetDataStreamID", GenTL::GC_ERR_INVALID_INDEX, 2, 1);
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(IDs(device->Datastreams()), Lines{"StreamA"});
  EXPECT_EQ(WithoutNotices(Bodies()),
            Lines{GenTLErrorLine(-1017, "DevGetDataStreamID", "CDevice GetDatastreams")});
  EXPECT_EQ(sim_.CallCount("DevGetDataStreamID"), 3u);
}

TEST_F(DeviceStreams, FailingFetchOfAnIDStopsTheListing) {
  const char* const ids[] = {"StreamA", "StreamB"};
  sim_.SetDeviceStreams("SimDev0", ids, 2);
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  sim_.InjectResult("DevGetDataStreamID", GenTL::GC_ERR_IO, 1, 1);
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_TRUE(device->Datastreams().empty());
  EXPECT_EQ(WithoutNotices(Bodies()),
            Lines{GenTLErrorLine(-1010, "DevGetDataStreamID", "CDevice GetDatastreams")});
}

TEST_F(DeviceStreams, NoStreamsIsAnEmptyListWithoutReport) {
  sim_.SetDeviceStreams("SimDev0", nullptr, 0);
  const auto device = OpenTree(OpenUpTo::kInterface).device;
  ASSERT_NE(device, nullptr);
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_TRUE(device->Datastreams().empty());
  EXPECT_TRUE(WithoutNotices(Bodies()).empty());
  EXPECT_EQ(sim_.CallCount("DevGetDataStreamID"), 0u);
}

TEST_F(DeviceStreams, FailingCountLeavesTheListEmptyAndOpenGoesOn) {
  const auto device = OpenTree(OpenUpTo::kDevice).device;
  ASSERT_NE(device, nullptr);
  ASSERT_FALSE(device->Datastreams().empty());
  ASSERT_TRUE(device->Close());
  sim_.InjectResult("DevGetNumDataStreams", GenTL::GC_ERR_ERROR, 0, 1);
  std::int32_t error = -1;
  EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_TRUE(device->Datastreams().empty());  // cleared before the count was asked
  EXPECT_EQ(WithoutNotices(Bodies()),
            Lines{GenTLErrorLine(-1001, "DevGetNumDataStreams", "CDevice GetDatastreams")});
  EXPECT_NE(device->RemoteFeatureMap(), nullptr);
}

TEST_F(DeviceStreams, MissingEnumerationEntryPoints) {
  for (const char* path : {KDSIM_PRODUCER_WITHOUT_DevGetNumDataStreams_PATH,
                           KDSIM_PRODUCER_WITHOUT_DevGetDataStreamID_PATH}) {
    SCOPED_TRACE(path);
    const std::string missing = std::string(path).find("DevGetNumDataStreams") != std::string::npos
                                    ? "DevGetNumDataStreams"
                                    : "DevGetDataStreamID";
    UseVariant(path);
    const auto device = OpenTree(OpenUpTo::kInterface, path).device;
    ASSERT_NE(device, nullptr);
    std::int32_t error = -1;
    EXPECT_TRUE(device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
    EXPECT_TRUE(device->Datastreams().empty());
    EXPECT_EQ(WithoutNotices(Bodies()), Lines{MissingEntryPointLine(missing)});
    tree_ = {};
  }
}

}  // namespace

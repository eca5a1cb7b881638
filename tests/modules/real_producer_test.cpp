// The library against behaviours of producers in the field, switched on in the simulated
// producer one at a time.
#include <dlfcn.h>

#include "RealProducerQuirks.h"
#include "device_fixture.h"

namespace kdga_test {
namespace {

class RealProducerTest : public DeviceTreeTest {
 protected:
  static std::shared_ptr<kdga::CFeature> Find(const std::shared_ptr<kdga::CFeatureMap>& map,
                                              const std::string& name) {
    if (!map) return nullptr;
    for (const auto& feature : map->Features())
      if (feature->GetName() == name) return feature;
    return nullptr;
  }
};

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

// "local:KdSimCamera.xml;100000;<len>?SchemaVersion=1.0.0" in lower case, with a size that
// counts one zero more: every module's map still loads.
TEST_F(RealProducerTest, LowerCaseLocalUrlWithQueryStillLoadsEveryMap) {
  SetQuirk(sim_, KDSIM_QUIRK_URL_LOWER_HEX);
  OpenTree(OpenUpTo::kStream);
  for (const auto& map :
       {tree_.system->FeatureMap(), tree_.interface->FeatureMap(), tree_.device->FeatureMap(),
        tree_.device->RemoteFeatureMap(), tree_.stream->FeatureMap()}) {
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->Features().empty());
  }
  EXPECT_EQ(Find(tree_.device->RemoteFeatureMap(), "Width")->GetIntegerValue(), 640);
  EXPECT_EQ(Bodies(), Lines{});
}

// A producer that fills only the buffer it is given and reports that size: the library asks
// for the size first, so texts and numbers still come out whole.
TEST_F(RealProducerTest, InfoQueriesThatTruncateStillGiveWholeValues) {
  SetQuirk(sim_, KDSIM_QUIRK_INFO_TRUNCATES);
  OpenTree(OpenUpTo::kStream);
  EXPECT_EQ(tree_.system->GetModel(), "KdSimProducer");
  EXPECT_EQ(tree_.interface->GetDisplayName(), "Simulated Interface 0");
  EXPECT_EQ(tree_.device->GetDisplayName(), "SimDev0 (KdSim)");
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 640u * 480u);
  const auto buffer = tree_.stream->CreateBuffer(640 * 480);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), 640u * 480u);
  EXPECT_EQ(Bodies(), Lines{});
}

// An event larger than the producer said its events get is dropped by the failed fetch: one
// line, no event left behind, no loop.
TEST_F(RealProducerTest, EventDroppedByAFailedFetchLeavesNothingQueued) {
  SetQuirk(sim_, KDSIM_QUIRK_EVENT_DATA_DROPS);
  OpenTree(OpenUpTo::kInterface);
  auto* setLie = reinterpret_cast<decltype(&::KdSimSetLie)>(dlsym(sim_.Library(), "KdSimSetLie"));
  ASSERT_NE(setLie, nullptr);
  ASSERT_EQ(setLie("EventGetInfo", GenTL::EVENT_SIZE_MAX, KDSIM_LIE_VALUE, 8), 0);
  const auto event = kdga::CEventManager::RegisterEvent(tree_.system, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  const std::string value(64, 'x');
  ASSERT_EQ(sim_.PushEvent(KDSIM_MODULE_SYSTEM, nullptr, GenTL::EVENT_ERROR, 0, nullptr, 0,
                           GenTL::INFO_DATATYPE_STRING, value.c_str(), value.size() + 1),
            1);
  log_->Clear();
  EXPECT_EQ(event->GetEventData(0), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(GenTL::GC_ERR_BUFFER_TOO_SMALL, "EventGetData",
                                           "CEvent GetData")});
  log_->Clear();
  EXPECT_FALSE(event->IsNewEventAvailable());
  EXPECT_EQ(event->GetEventData(0), nullptr);
  EXPECT_EQ(Bodies(), Lines{});
}

// GC_ERR_INVALID_HANDLE for an event type the module does not offer: the registration fails
// with its line, and the module's other events still register.
TEST_F(RealProducerTest, UnsupportedEventAnsweredAsInvalidHandleFailsOnlyThatRegistration) {
  SetQuirk(sim_, KDSIM_QUIRK_EVENT_INVALID_HANDLE);
  OpenTree(OpenUpTo::kDevice);
  EXPECT_EQ(kdga::CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_MODULE), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(GenTL::GC_ERR_INVALID_HANDLE, "GCRegisterEvent",
                                           "CEvent InitializeEvent for event type 5")});
  EXPECT_NE(kdga::CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_ERROR), nullptr);
}

// The payload size cannot be read before a stream is open: the feature fails (never 0 passed
// off as the value), and reads the true size once the stream is open.
TEST_F(RealProducerTest, PayloadSizeUnreadableUntilAStreamIsOpen) {
  SetQuirk(sim_, KDSIM_QUIRK_READS_NEED_STREAM);
  OpenTree(OpenUpTo::kDevice);
  const auto payload = Find(tree_.device->RemoteFeatureMap(), "PayloadSize");
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->GetIntegerValue(), 0);
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], GenTLErrorLine(GenTL::GC_ERR_ERROR, "GCReadPort", "CTransportLayer Read"));
  EXPECT_EQ(lines[1].rfind("Exception in 'CFeature GetIntegerValue'", 0), 0u) << lines[1];
  log_->Clear();

  const auto stream = tree_.device->Datastreams().front();
  ASSERT_TRUE(stream->Open());
  EXPECT_EQ(payload->GetIntegerValue(), 640 * 480);
  EXPECT_EQ(WithoutNotices(Bodies()), Lines{});
}

// A version text that is no number: the library asks the producer for no device texts that
// need a newer GenTL version, and everything else works.
TEST_F(RealProducerTest, VersionTextThatIsNoNumber) {
  ASSERT_EQ(sim_.SetInfoText(GenTL::TL_INFO_VERSION, "Vendor-Version"), 0);
  OpenTree(OpenUpTo::kStream);
  EXPECT_EQ(tree_.system->GetVersion(), "Vendor-Version");
  EXPECT_EQ(tree_.device->GetUserDefinedName(), std::nullopt);
  EXPECT_EQ(tree_.device->GetModel(), "SimCam");
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 640u * 480u);
}

}  // namespace
}  // namespace kdga_test

// Destroying the CSystem while the host still holds everything below it: no crash, no call
// into an unloaded library, and every later call fails the way its path to the producer says.
// Calls that resolve through the parent chain find no library any more (missing entry point);
// buffers and events keep the library loaded and still reach the producer, which the system
// closed (GC_ERR_NOT_INITIALIZED); features keep it loaded too, but their modules were closed
// with the system, so they give their neutral result without a producer call.
#include <functional>
#include <thread>

#include "LifetimeFixture.h"

namespace kdga_test {
namespace {

constexpr std::int32_t kClosed = GenTL::GC_ERR_NOT_INITIALIZED;

struct LaterCall {
  const char* name;
  std::function<void(Tree&, HeldObjects&)> call;  // checks the neutral result itself
  Lines lines;
};

const LaterCall kLaterCalls[] = {
    {"InterfaceDisplayName",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.interface->GetDisplayName(), std::nullopt); },
     {MissingEntryPointLine("TLGetInterfaceInfo")}},
    {"InterfaceClose",
     [](Tree& t, HeldObjects&) { EXPECT_FALSE(t.interface->Close()); },
     {MissingEntryPointLine("IFClose")}},
    {"InterfaceUpdateDevices",
     [](Tree& t, HeldObjects&) { EXPECT_FALSE(t.interface->UpdateDevices(0)); },
     {MissingEntryPointLine("IFUpdateDeviceList")}},
    {"DeviceModel",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.device->GetModel(), std::nullopt); },
     {MissingEntryPointLine("IFGetDeviceInfo")}},
    {"DeviceClose",
     [](Tree& t, HeldObjects&) { EXPECT_FALSE(t.device->Close()); },
     {MissingEntryPointLine("DevClose")}},
    {"StreamPayloadSize",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.stream->GetPayloadSize(), 0u); },
     {MissingEntryPointLine("DSGetInfo")}},
    {"StreamCreateBuffer",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.stream->CreateBuffer(64), nullptr); },
     {MissingEntryPointLine("DSAllocAndAnnounceBuffer")}},
    {"StreamRevokeBuffer",
     [](Tree& t, HeldObjects&) { EXPECT_FALSE(t.stream->RevokeBuffer(t.buffer)); },
     {MissingEntryPointLine("DSRevokeBuffer")}},
    {"RegisterOnStream",
     [](Tree& t, HeldObjects&) {
       EXPECT_EQ(kdga::CEventManager::RegisterEvent(t.stream, GenTL::EVENT_NEW_BUFFER), nullptr);
     },
     {MissingEntryPointLine("EventGetData")}},
    {"BufferSize",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.buffer->GetSize(), 0u); },
     {GenTLErrorLine(kClosed, "DSGetBufferInfo", "CBuffer GetSize")}},
    {"BufferMemory",
     [](Tree& t, HeldObjects&) { EXPECT_EQ(t.buffer->GetMemoryPointer(), nullptr); },
     {GenTLErrorLine(kClosed, "DSGetBufferInfo", "CBuffer DSGetBufferInfo")}},
    {"BufferQueue",
     [](Tree& t, HeldObjects&) { EXPECT_FALSE(t.buffer->Queue()); },
     {MissingEntryPointLine("DSQueueBuffer")}},
    {"EventQueue",
     [](Tree&, HeldObjects& h) { EXPECT_FALSE(h.deviceEvent->IsNewEventAvailable()); },
     {GenTLErrorLine(kClosed, "EventGetInfo", "CEvent GetInfo")}},
    {"EventData",
     [](Tree&, HeldObjects& h) { EXPECT_EQ(h.deviceEvent->GetEventData(0), nullptr); },
     {GenTLErrorLine(kClosed, "EventGetInfo", "CEvent GetInfo")}},
    {"EventNewBuffer",
     [](Tree&, HeldObjects& h) { EXPECT_EQ(h.newBufferEvent->GetNewBufferData(), nullptr); },
     {GenTLErrorLine(kClosed, "EventGetData", "CEvent GetNewBufferData")}},
    {"FilledBuffer",
     [](Tree& t, HeldObjects& h) {
       EXPECT_EQ(t.stream->GetFilledBuffer(t.buffers, h.newBufferEvent), nullptr);
     },
     {GenTLErrorLine(kClosed, "EventGetInfo", "CEvent GetInfo")}},
    {"Unregister",
     [](Tree&, HeldObjects& h) { kdga::CEventManager::UnregisterEvent(h.deviceEvent); },
     {GenTLErrorLine(kClosed, "GCUnregisterEvent", "CEventManager UnregisterEvent")}},
    {"FeatureRead",
     [](Tree&, HeldObjects& h) { (void)h.temperature->GetFloatValue(); },
     {CaughtFailureLine("CFeature GetFloatValue", "the Remote Device module is closed")}},
    // Texts of a node need no port.
    {"EnumerationEntries",
     [](Tree&, HeldObjects& h) {
       const auto entries = h.pixelFormat->GetEnumerationNodes();
       ASSERT_TRUE(entries.has_value());
       ASSERT_FALSE(entries->empty());
       EXPECT_TRUE(entries->front()->GetEnumEntryName().has_value());
     },
     {}},
};

class LifetimeLaterCallTest : public LifetimeTest,
                              public ::testing::WithParamInterface<LaterCall> {};

TEST_P(LifetimeLaterCallTest, FailsThroughItsOwnPath) {
  const LaterCall& later = GetParam();
  OpenEverything();
  tree_.system.reset();
  // Buffers, events and the feature map's ports keep the library loaded.
  EXPECT_TRUE(ProducerLoaded());
  later.call(tree_, held_);
  EXPECT_EQ(Bodies(), later.lines);
}

INSTANTIATE_TEST_SUITE_P(AfterSystemDestroyed, LifetimeLaterCallTest,
                         ::testing::ValuesIn(kLaterCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifetimeTest, FeatureWriteAfterSystemDestroyedFailsAndRaisesNothing) {
  OpenEverything();
  tree_.system.reset();
  EXPECT_FALSE(held_.gain->SetFloatValue(3.0));
  EXPECT_EQ(
      Bodies(),
      (Lines{CaughtFailureLine("CFeature SetFloatValue", "the Remote Device module is closed")}));
}

// Which held objects keep the producer loaded once the system is gone.
struct Holder {
  const char* name;
  std::function<void(Tree&, HeldObjects&)> keepOnly;  // drops everything else
  bool keepsLoaded;
};

const Holder kHolders[] = {
    {"Buffer",
     [](Tree& t, HeldObjects& h) {
       t = Tree{nullptr, nullptr, nullptr, nullptr, t.buffer, {}, nullptr};
       h = {};
     },
     true},
    {"Event",
     [](Tree& t, HeldObjects& h) {
       t = {};
       h = HeldObjects{h.newBufferEvent, nullptr, nullptr, nullptr, nullptr, nullptr};
     },
     true},
    {"FeatureMap",
     [](Tree& t, HeldObjects& h) {
       t = {};
       h = HeldObjects{nullptr, nullptr, h.remoteMap, nullptr, nullptr, nullptr};
     },
     true},
    {"Feature",
     [](Tree& t, HeldObjects& h) {
       t = {};
       h = HeldObjects{nullptr, nullptr, nullptr, h.gain, nullptr, nullptr};
     },
     true},
    // Module objects reach the library through the system alone, but the feature maps that
    // their Opens built keep it.
    {"InterfaceDeviceAndStream",
     [](Tree& t, HeldObjects& h) {
       t = Tree{nullptr, t.interface, t.device, t.stream, nullptr, {}, nullptr};
       h = {};
     },
     true},
};

class LifetimeHolderTest : public LifetimeTest, public ::testing::WithParamInterface<Holder> {};

TEST_P(LifetimeHolderTest, LibraryStaysLoadedExactlyWhileEntryPointsAreKept) {
  const Holder& holder = GetParam();
  OpenEverything();
  // The device's maps stay with the device object; a holder test keeps only what it names.
  tree_.system.reset();
  holder.keepOnly(tree_, held_);
  EXPECT_EQ(ProducerLoaded(), holder.keepsLoaded);
  tree_ = {};
  held_ = {};
  EXPECT_FALSE(ProducerLoaded());
}

INSTANTIATE_TEST_SUITE_P(AfterSystemDestroyed, LifetimeHolderTest, ::testing::ValuesIn(kHolders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifetimeTest, SystemDestroyedWhileAcquiring) {
  OpenEverything();
  ASSERT_TRUE(tree_.buffer->Queue());
  ASSERT_TRUE(tree_.stream->StartAcquisition());
  tree_.system.reset();  // closes the transport layer, which stops the engine
  EXPECT_EQ(tree_.stream->GetFilledBuffer(tree_.buffers, held_.newBufferEvent), nullptr);
  EXPECT_FALSE(tree_.stream->StopAcquisition());
  EXPECT_EQ(Bodies(), (Lines{GenTLErrorLine(kClosed, "EventGetInfo", "CEvent GetInfo"),
                             MissingEntryPointLine("DSStopAcquisition")}));
}

// A host thread keeps calling into the tree while another destroys the system: every call ends
// in a neutral result and one line, none crashes.
TEST_F(LifetimeTest, SystemDestroyedWhileAnotherThreadCalls) {
  OpenEverything();
  std::atomic<bool> stop{false};
  std::thread caller([&] {
    while (!stop.load()) {
      (void)tree_.interface->GetDisplayName();
      (void)tree_.device->GetModel();
      (void)tree_.stream->GetPayloadSize();
      (void)tree_.buffer->GetSize();
      (void)held_.deviceEvent->IsNewEventAvailable();
      (void)held_.temperature->GetFloatValue();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::shared_ptr<kdga::CSystem> system = std::move(tree_.system);
  system.reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.store(true);
  caller.join();
  // While the system closes, the producer refuses handles it has closed (-1006), then answers
  // as uninitialised (-1002); after that the parent chain finds no library. A refused feature
  // read is reported by its feature in turn, and once the device is closed the feature says
  // so; a module used while the system closes the tree reports that it was closed with its
  // parent (stream with its device, device with its interface, interface with its system).
  // The refused read's code is one of the two above.
  const std::string refusedRead = "Exception in 'CFeature GetFloatValue', error is '" +
                                  TransportFailureBecause("Read", KDSIM_REG_DEVICE_TEMPERATURE, 8,
                                                          "GCReadPort answered GenTL error -100");
  for (const std::string& line : Bodies()) {
    const bool expected =
        line.rfind("Could not find the procedure", 0) == 0 ||
        line.find("error is 'the data stream was closed with its device") != std::string::npos ||
        line.find("error is 'the device was closed with its interface") != std::string::npos ||
        line.find("error is 'the interface was closed with its system") != std::string::npos ||
        line.rfind(refusedRead, 0) == 0 ||
        line == CaughtFailureLine("CFeature GetFloatValue", "the Remote Device module is closed") ||
        line.rfind("Error '-1006' after execution", 0) == 0 ||
        line.rfind("Error '-1002' after execution", 0) == 0;
    EXPECT_TRUE(expected) << line;
  }
}

}  // namespace
}  // namespace kdga_test

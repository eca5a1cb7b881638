// Event registration and delivery over the simulated producer: the source handle of each
// module kind, registration failures, queue queries, event data decoding, unregistration.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "SimulatorTest.h"
#include "frame/InternalAccess.h"
#include "modules/ModuleState.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

namespace kdga = KdGenericDeviceAccess;
using kdga::CEventManager;
using kdga::EventValue;
using kdga_test::SimulatorTest;
using Lines = std::vector<std::string>;

// Builds the complete line the log must hold. For -1001, "EventGetInfo" and "CEvent GetInfo" it
// gives: Error '-1001' after execution of procedure 'EventGetInfo' in 'CEvent GetInfo'.
std::string GenTLErrorLine(std::int32_t code, const std::string& entryPoint,
                           const std::string& context) {
  return "Error '" + std::to_string(code) + "' after execution of procedure '" + entryPoint +
         "' in '" + context + "'.";
}

class EventTest : public SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    system_ = OpenSystem();
    // The interface is only listed here, not opened. Tests that need an open one call OpenTree,
    // and one test relies on it being closed.
    interface_ = UpdatedInterfaces(*system_).at(0);
  }
  void TearDown() override {
    // Released from the innermost module outwards, so that no module outlives its parent, and all
    // before the base fixture is torn down.
    buffer_.reset();
    stream_.reset();
    device_.reset();
    interface_.reset();
    system_.reset();
    SimulatorTest::TearDown();
  }

  // Opens the interface, its first device and that device's first stream, and announces
  // one buffer; the log is cleared afterwards.
  void OpenTree() {
    // The ASSERT macros return without a value, which is why this helper is void.
    ASSERT_TRUE(interface_->Open());
    ASSERT_TRUE(interface_->UpdateDevices(0));
    device_ = interface_->Devices().at(0);
    std::int32_t error = -1;
    ASSERT_TRUE(device_->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
    stream_ = device_->Datastreams().at(0);
    ASSERT_TRUE(stream_->Open());
    buffer_ = stream_->CreateBuffer(64);
    ASSERT_NE(buffer_, nullptr);
    // Tests can then expect an exact log without lines from the opening. The simulator's call log
    // is not cleared here; a test that counts calls clears it itself.
    log_->Clear();
  }

  // Pushes one event of `type` onto the system's registrations.
  void PushSystemEvent(std::int32_t idType, const std::vector<std::uint8_t>& id,
                       std::int32_t valueType, const std::vector<std::uint8_t>& value,
                       std::int32_t type = GenTL::EVENT_ERROR) {
    // PushEvent returns how many registrations took the event, so 1 means that the system has
    // exactly one matching registration. An empty vector is passed as a null pointer with size 0,
    // which stands for an item that is not delivered.
    ASSERT_EQ(
        sim_.PushEvent(KDSIM_MODULE_SYSTEM, nullptr, type, idType, id.empty() ? nullptr : id.data(),
                       id.size(), valueType, value.empty() ? nullptr : value.data(), value.size()),
        1);
  }

  // The module handle the producer saw in the last GCRegisterEvent: the event's source.
  static void* SourceOf(const kdga::CEvent& event) {
    return InternalAccess::State(event)->sourceHandle;
  }

  // Declared from parent to child, so the implicit destruction, which runs in reverse order, also
  // releases children first.
  std::shared_ptr<kdga::CSystem> system_;
  std::shared_ptr<kdga::CInterface> interface_;
  std::shared_ptr<kdga::CDevice> device_;
  std::shared_ptr<kdga::CDataStream> stream_;
  std::shared_ptr<kdga::CBuffer> buffer_;
};

// Copies the object representation in the byte order of the host, so T must be trivially copyable.
// BytesOf<std::int32_t>(7) is 7, 0, 0, 0 on a little-endian machine.
template <typename T>
std::vector<std::uint8_t> BytesOf(T value) {
  std::vector<std::uint8_t> bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

TEST_F(EventTest, NoObjectGivesNoEventAndNoLine) {
  // The null pointers are typed in order to pick the overload; each of the five module kinds has
  // its own.
  EXPECT_EQ(CEventManager::RegisterEvent(std::shared_ptr<kdga::CBuffer>(), 0), nullptr);
  EXPECT_EQ(CEventManager::RegisterEvent(std::shared_ptr<kdga::CDataStream>(), 1), nullptr);
  EXPECT_EQ(CEventManager::RegisterEvent(std::shared_ptr<kdga::CDevice>(), 2), nullptr);
  EXPECT_EQ(CEventManager::RegisterEvent(std::shared_ptr<kdga::CInterface>(), 0), nullptr);
  EXPECT_EQ(CEventManager::RegisterEvent(std::shared_ptr<kdga::CSystem>(), 0), nullptr);
  EXPECT_TRUE(log_->Lines().empty());
  // The null check comes before any producer call, which is also why nothing is logged.
  EXPECT_EQ(sim_.CallCount("GCRegisterEvent"), 0u);
}

TEST_F(EventTest, EachModuleRegistersOnItsOwnHandle) {
  OpenTree();
  const auto& deviceState = *InternalAccess::State(*device_);
  // Keeps the event next to its expected handle, so all registrations stay held until every row
  // has been compared.
  struct SourceCase {
    const char* what;
    std::shared_ptr<kdga::CEvent> event;
    void* expectedSource;
  };
  // The registrations run while the array is initialised, one after the other. A device splits by
  // event type: error events use its own handle, while feature invalidate, feature change and
  // remote device events use the remote port.
  const SourceCase cases[] = {
      {"system", CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR),
       InternalAccess::State(*system_)->tlHandle.load()},
      {"interface", CEventManager::RegisterEvent(interface_, GenTL::EVENT_ERROR),
       InternalAccess::State(*interface_)->handle.load()},
      {"device, error", CEventManager::RegisterEvent(device_, GenTL::EVENT_ERROR),
       deviceState.handle.load()},
      {"device, feature invalidate",
       CEventManager::RegisterEvent(device_, GenTL::EVENT_FEATURE_INVALIDATE),
       deviceState.remotePortHandle.load()},
      {"device, feature change", CEventManager::RegisterEvent(device_, GenTL::EVENT_FEATURE_CHANGE),
       deviceState.remotePortHandle.load()},
      {"device, remote device", CEventManager::RegisterEvent(device_, GenTL::EVENT_REMOTE_DEVICE),
       deviceState.remotePortHandle.load()},
      {"stream", CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER),
       InternalAccess::State(*stream_)->handle.load()},
      {"buffer", CEventManager::RegisterEvent(buffer_, GenTL::EVENT_ERROR),
       InternalAccess::Handle(*buffer_)},
  };
  for (const SourceCase& c : cases) {
    ASSERT_NE(c.event, nullptr) << c.what;
    // Two null handles would compare equal below, so the expected one must be shown to exist
    // first.
    EXPECT_NE(c.expectedSource, nullptr) << c.what;
    EXPECT_EQ(SourceOf(*c.event), c.expectedSource) << c.what;
  }
  // If the two device handles were the same, the device rows above could not tell a right choice
  // from a wrong one.
  EXPECT_NE(deviceState.handle.load(), deviceState.remotePortHandle.load());
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(EventTest, DeviceEventsOfTheRemoteKindReachTheRemotePort) {
  OpenTree();
  const auto event = CEventManager::RegisterEvent(device_, GenTL::EVENT_FEATURE_CHANGE);
  ASSERT_NE(event, nullptr);
  const auto id = BytesOf<std::int32_t>(7);
  // The push names the remote device as its source, and the result 1 shows that the registration
  // made through the device object sits there.
  EXPECT_EQ(sim_.PushEvent(KDSIM_MODULE_REMOTE_DEVICE, "SimDev0", GenTL::EVENT_FEATURE_CHANGE,
                           GenTL::INFO_DATATYPE_INT32, id.data(), id.size(), 0, nullptr, 0),
            1);
  const auto data = event->GetEventData(1000);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ID, EventValue(std::int32_t{7}));
  // No value was pushed, so the data item stays empty while the ID is decoded.
  EXPECT_EQ(data->Data, EventValue{});
}

TEST_F(EventTest, NewBufferRegistrationAsksNoSizes) {
  OpenTree();
  // Opening the tree may have made such calls, so the log is cleared and the count below covers
  // the registration alone.
  sim_.ClearCallLog();
  const auto event = CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->EventType(), GenTL::EVENT_NEW_BUFFER);
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 0u);
  // Both sizes stay 0 because they were never asked for.
  EXPECT_EQ(InternalAccess::State(*event)->maxEventSize, 0u);
  EXPECT_EQ(InternalAccess::State(*event)->maxInfoDataSize, 0u);
}

TEST_F(EventTest, OtherRegistrationsAskInfoDataSizeThenEventSize) {
  // The second query fails: it is the one the producer saw last.
  sim_.InjectResult("EventGetInfo", GenTL::GC_ERR_ERROR, 1, 1);
  // The injection lets one EventGetInfo call through and then fails one. The registration must
  // survive this: the event is still returned, only without its maximum size.
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 2u);
  // The last call seen asked for the event size, which puts the info data size query before it.
  EXPECT_EQ(sim_.LastCallArg("EventGetInfo", 0), static_cast<std::uint64_t>(GenTL::EVENT_SIZE_MAX));
  // The answer of the successful first query is kept; the failed one leaves its field at 0.
  EXPECT_EQ(InternalAccess::State(*event)->maxInfoDataSize, std::uint32_t{KDSIM_EVENT_INFO_MAX});
  EXPECT_EQ(InternalAccess::State(*event)->maxEventSize, 0u);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1001, "EventGetInfo", "CEvent GetInfo")});
}

TEST_F(EventTest, UnsupportedTypeIsTheOneSilentFailure) {
  // New-buffer events exist only on data streams.
  EXPECT_EQ(CEventManager::RegisterEvent(system_, GenTL::EVENT_NEW_BUFFER), nullptr);
  EXPECT_EQ(CEventManager::RegisterEvent(system_, 12345), nullptr);
  EXPECT_TRUE(log_->Lines().empty());
  // Both requests reached the producer, so the refusal is the producer's and not a check made
  // beforehand.
  EXPECT_EQ(sim_.CallCount("GCRegisterEvent"), 2u);
  // Sizes are queried only after a registration has succeeded.
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 0u);
}

TEST_F(EventTest, OtherRegistrationErrorsNameTheEventType) {
  struct ErrorCase {
    std::int32_t eventType;
    std::int32_t result;
  };
  // Since the result is injected, the event type matters only for the text: 0 and -7 must appear
  // in the line as they were passed, sign included.
  for (const ErrorCase& c :
       {ErrorCase{0, GenTL::GC_ERR_INVALID_HANDLE}, ErrorCase{-7, GenTL::GC_ERR_RESOURCE_IN_USE}}) {
    log_->Clear();
    sim_.InjectResult("GCRegisterEvent", c.result, 0, 1);
    EXPECT_EQ(CEventManager::RegisterEvent(system_, c.eventType), nullptr);
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(c.result, "GCRegisterEvent",
                                             "CEvent InitializeEvent for event type " +
                                                 std::to_string(c.eventType))});
  }
}

TEST_F(EventTest, ModuleThatIsNotOpenPassesZeroHandle) {
  // SetUp has not opened the interface, so it has no handle to register on. The producer is still
  // asked and answers -1006 for the zero handle.
  EXPECT_EQ(CEventManager::RegisterEvent(interface_, GenTL::EVENT_ERROR), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "GCRegisterEvent",
                                           "CEvent InitializeEvent for event type 0")});
}

TEST_F(EventTest, SecondRegistrationIsAsTheProducerAnswers) {
  // Held to the end of the test, so the second request meets a registration that still exists.
  const auto first = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(first, nullptr);
  // The host keeps no record of its own that would stop this call; the -1004 comes from the
  // producer.
  EXPECT_EQ(CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1004, "GCRegisterEvent",
                                           "CEvent InitializeEvent for event type 0")});
}

TEST_F(EventTest, MissingEntryPointStopsTheRegistrationBeforeTheProducerIsAsked) {
  // Each variant lacks one entry point and carries its name, for example
  // KdSimProducer_WithoutEventGetInfo.cti. All four must be found before GCRegisterEvent is
  // called, even those needed only later.
  for (const char* entryPoint :
       {"EventGetData", "EventGetDataInfo", "EventGetInfo", "GCRegisterEvent"}) {
    const std::string path =
        std::string(KDSIM_PRODUCER_DIR) + "/KdSimProducer_Without" + entryPoint + ".cti";
    // Each variant is a separate library with its own call log, so the counts must be read through
    // this control and not through sim_.
    kdsim::Control variant(path);
    variant.Reset();
    {
      // The inner scope destroys the system before the variant is reset for the last time.
      kdga::CSystem system(path);
      ASSERT_TRUE(system.Open());
      log_->Clear();
      // The system is a local object, so the shared pointer gets a deleter that does nothing; the
      // default one would delete a stack object.
      const auto shared = std::shared_ptr<kdga::CSystem>(&system, [](kdga::CSystem*) {});
      EXPECT_EQ(CEventManager::RegisterEvent(shared, GenTL::EVENT_ERROR), nullptr) << entryPoint;
      EXPECT_EQ(Bodies(), Lines{std::string("Could not find the procedure '") + entryPoint + "'."});
      EXPECT_EQ(variant.CallCount("GCRegisterEvent"), 0u) << entryPoint;
    }
    variant.Reset();
  }
}

TEST_F(EventTest, EmptyQueueConsumesNothingAndFetchesNothing) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->IsNewEventAvailable());
  // Returns without waiting out the 1000 ms: the queue is queried first, and with nothing in it
  // EventGetData is never called.
  EXPECT_EQ(event->GetEventData(1000), nullptr);
  EXPECT_EQ(sim_.CallCount("EventGetData"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
  PushSystemEvent(GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(1), 0, {});
  EXPECT_TRUE(event->IsNewEventAvailable());
  EXPECT_TRUE(event->IsNewEventAvailable());  // asking takes nothing
  // A timeout of 0 is enough, since the event is already queued.
  EXPECT_NE(event->GetEventData(0), nullptr);
  EXPECT_FALSE(event->IsNewEventAvailable());
}

// One pushed event and what the host must make of it. An empty EventValue as expectation means
// that the item gives no value.
struct DeliveryCase {
  const char* what;
  std::int32_t idType;
  std::vector<std::uint8_t> id;
  std::int32_t valueType;
  std::vector<std::uint8_t> value;
  EventValue expectedID;
  EventValue expectedValue;
};

TEST_F(EventTest, EventDataIsDecodedByTheDeliveredInfoTypes) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  // Worked rows: the bytes of "AB" with its terminator become the text 41-42-00. The 64-bit ID
  // 4294967301, which is 2^32 + 5, keeps its low 32 bits and reads as 5. Two bytes for an int32
  // are too few and give none, while the value next to them still decodes to 77.
  const DeliveryCase cases[] = {
      {"text ID, int16 value",
       GenTL::INFO_DATATYPE_STRING,
       {'A', 'B', 0},
       GenTL::INFO_DATATYPE_INT16,
       BytesOf<std::int16_t>(-3),
       std::string("41-42-00"),
       std::int16_t{-3}},
      {"int64 ID beyond 32 bits, int64 -1", GenTL::INFO_DATATYPE_INT64,
       BytesOf<std::int64_t>((std::int64_t{1} << 32) + 5), GenTL::INFO_DATATYPE_INT64,
       BytesOf<std::int64_t>(-1), std::int32_t{5}, std::int32_t{-1}},
      {"uint32 and float64 give none", GenTL::INFO_DATATYPE_UINT32, BytesOf<std::uint32_t>(9),
       GenTL::INFO_DATATYPE_FLOAT64, BytesOf<double>(2.5), EventValue{}, EventValue{}},
      {"no items",
       GenTL::INFO_DATATYPE_INT32,
       {},
       GenTL::INFO_DATATYPE_INT32,
       {},
       EventValue{},
       EventValue{}},
      {"short int32",
       GenTL::INFO_DATATYPE_INT32,
       {1, 2},
       GenTL::INFO_DATATYPE_INT32,
       BytesOf<std::int32_t>(77),
       EventValue{},
       std::int32_t{77}},
  };
  // Each event is fetched before the next is pushed, so a result always belongs to its own row.
  for (const DeliveryCase& c : cases) {
    PushSystemEvent(c.idType, c.id, c.valueType, c.value);
    const auto data = event->GetEventData(1000);
    ASSERT_NE(data, nullptr) << c.what;
    EXPECT_EQ(data->ID, c.expectedID) << c.what;
    EXPECT_EQ(data->Data, c.expectedValue) << c.what;
  }
  EXPECT_EQ(sim_.LastCallArg("EventGetData", 0), 1000u);  // the host's timeout
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(EventTest, FailedFetchGivesNoEventData) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  PushSystemEvent(GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(1), 0, {});
  // The event pushed before is needed: with an empty queue GetEventData would return early and
  // never reach the call that is made to fail.
  sim_.InjectResult("EventGetData", GenTL::GC_ERR_IO, 0, 1);
  EXPECT_EQ(event->GetEventData(10), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1010, "EventGetData", "CEvent GetData")});
}

TEST_F(EventTest, FailedItemQueryGivesNoneForThatItemOnly) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  // The third argument of InjectResult is the number of calls let through first. With 0 the ID's
  // size query fails, with 1 its fetch does. Either way the ID is none, and the value, queried
  // afterwards, still reads 2.
  for (std::uint64_t failingCall : {0u, 1u}) {  // the ID's size query, the ID's fetch
    log_->Clear();
    PushSystemEvent(GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(1),
                    GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(2));
    sim_.InjectResult("EventGetDataInfo", GenTL::GC_ERR_INVALID_PARAMETER, failingCall, 1);
    const auto data = event->GetEventData(10);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ID, EventValue{});
    EXPECT_EQ(data->Data, EventValue(std::int32_t{2}));
    EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1009, "EventGetDataInfo", "CEvent GetDataInfo")});
    // Sets the result back to success, so that the next round starts without a leftover failure.
    sim_.InjectResult("EventGetDataInfo", 0);
  }
}

TEST_F(EventTest, FailedQueueQueryReadsAsNoEvent) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  PushSystemEvent(GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(1), 0, {});
  // Two failures are needed, one for each caller below, because GetEventData runs the same queue
  // query as IsNewEventAvailable.
  sim_.InjectResult("EventGetInfo", GenTL::GC_ERR_ERROR, 0, 2);
  EXPECT_FALSE(event->IsNewEventAvailable());
  EXPECT_EQ(event->GetEventData(10), nullptr);
  // The count constructor: the same line twice, one per failed query.
  EXPECT_EQ(Bodies(), Lines(2, GenTLErrorLine(-1001, "EventGetInfo", "CEvent GetInfo")));
  // A failed query counts as an empty queue, so the event that was pushed is not fetched.
  EXPECT_EQ(sim_.CallCount("EventGetData"), 0u);
}

TEST_F(EventTest, NewBufferFetchWithoutEventIsReportedAndGivesZero) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  // Unlike GetEventData, this does not look at the queue first. It goes straight to EventGetData,
  // so an empty queue becomes a logged -1011 instead of a silent null.
  EXPECT_EQ(event->GetNewBufferData(), nullptr);
  EXPECT_EQ(sim_.LastCallArg("EventGetData", 0), 0u);  // never waits
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1011, "EventGetData", "CEvent GetNewBufferData")});
}

TEST_F(EventTest, NewBufferEventCarriesTheAnnouncedHandle) {
  OpenTree();
  const auto event = CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event, nullptr);
  // Queueing the buffer and flushing it to the output queue raises a new-buffer event without
  // starting an acquisition.
  ASSERT_TRUE(buffer_->Queue());
  ASSERT_TRUE(stream_->FlushInputToOutputQueue());
  ASSERT_TRUE(event->IsNewEventAvailable());
  // The handle is the one the buffer got when it was announced, which is how a host finds the
  // buffer object for an event. Fetching it also takes the event off the queue.
  EXPECT_EQ(event->GetNewBufferData(), InternalAccess::Handle(*buffer_));
  EXPECT_FALSE(event->IsNewEventAvailable());
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(EventTest, UnregisterEndsTheRegistrationButKeepsTheObject) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  CEventManager::UnregisterEvent(event);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_EQ(sim_.LastCallArg("GCUnregisterEvent", 0), 0u);
  EXPECT_EQ(event->EventType(), GenTL::EVENT_ERROR);
  // Unregistering leaves the handle in the event's state, so later calls on the object still go to
  // the producer and fail there.
  EXPECT_NE(InternalAccess::State(*event)->eventHandle, nullptr);
  // The stale event handle reaches the producer, which refuses it.
  EXPECT_FALSE(event->IsNewEventAvailable());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "EventGetInfo", "CEvent GetInfo")});
  log_->Clear();
  // A second unregistration is passed on as well. The producer's refusal is logged and nothing is
  // thrown to the caller.
  CEventManager::UnregisterEvent(event);
  EXPECT_EQ(Bodies(),
            Lines{GenTLErrorLine(-1014, "GCUnregisterEvent", "CEventManager UnregisterEvent")});
  // A new registration of the type is possible again.
  EXPECT_NE(CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR), nullptr);
}

TEST_F(EventTest, UnregisterWithoutEventIsACaughtFailure) {
  // The failure is raised and caught inside UnregisterEvent, so the caller sees only the log line.
  CEventManager::UnregisterEvent(nullptr);
  EXPECT_EQ(Bodies(), Lines{"Exception in 'CEventManager UnregisterEvent', error is 'no "
                            "registered event given."});
}

TEST_F(EventTest, EventKeepsTheProducerLibraryAfterTheSystemIsGone) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  // Drops the test's last references to the system and its interface; the event is the only object
  // kept.
  system_.reset();
  interface_.reset();
  log_->Clear();
  // The event holds the library itself, which keeps the producer's code loaded for the calls that
  // follow.
  EXPECT_NE(InternalAccess::State(*event)->library, nullptr);
  // The producer closed everything with the system; the kept entry points still work.
  EXPECT_FALSE(event->IsNewEventAvailable());
  // The -1002 is an answer from the producer, which shows that the call really arrived there.
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1002, "EventGetInfo", "CEvent GetInfo")});
  log_->Clear();
  // Unregistering looks its entry point up in the library the event keeps.
  CEventManager::UnregisterEvent(event);
  EXPECT_EQ(Bodies(),
            Lines{GenTLErrorLine(-1002, "GCUnregisterEvent", "CEventManager UnregisterEvent")});
}

TEST_F(EventTest, RegistrationAfterTheSystemIsGoneFindsNoEntryPoint) {
  // The interface is kept but, unlike an event, it does not give access to the entry points once
  // the system is gone. The lookup fails at its first name, EventGetData.
  system_.reset();
  log_->Clear();
  EXPECT_EQ(CEventManager::RegisterEvent(interface_, GenTL::EVENT_ERROR), nullptr);
  EXPECT_EQ(Bodies(), Lines{"Could not find the procedure 'EventGetData'."});
}

TEST_F(EventTest, TwoThreadsPollingOneEventShareItsEvents) {
  const auto event = CEventManager::RegisterEvent(system_, GenTL::EVENT_ERROR);
  ASSERT_NE(event, nullptr);
  // Each event may be handed to only one poller, so the total must be exactly this number: less
  // means an event was lost, more means one was delivered twice.
  constexpr int kEvents = 200;
  std::atomic<int> received{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> pollers;
  for (int t = 0; t < 2; ++t) {
    pollers.emplace_back([&] {
      while (!stop) {
        // An empty queue gives null at once and the loop tries again until stop is set.
        if (event->GetEventData(1)) ++received;
      }
    });
  }
  for (int i = 0; i < kEvents; ++i) {
    PushSystemEvent(GenTL::INFO_DATATYPE_INT32, BytesOf<std::int32_t>(i), 0, {});
  }
  // Limits the wait, so a lost event ends in a failed comparison and not in a test that hangs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received < kEvents && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  // Joined before the final comparison, so the count no longer changes, and before the locals
  // captured by reference go out of scope.
  for (std::thread& poller : pollers) poller.join();
  EXPECT_EQ(received, kEvents);
}

}  // namespace

// Remote device events delivered to the remote feature map: the exposure-end features read the
// event of the frame they belong to and fire their callbacks; refusals and bad events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "device_fixture.h"

namespace {

namespace kdga = KdGenericDeviceAccess;
using kdga::CEventManager;
using kdga_test::CaughtFailureLine;
using kdga_test::DeviceTreeTest;
using kdga_test::MissingEntryPointLine;
using kdga_test::OpenUpTo;

constexpr std::uint64_t kFrames = 6;

class RemoteEventTest : public DeviceTreeTest {
 protected:
  std::shared_ptr<kdga::CFeature> Feature(const char* name) {
    auto feature = tree_.device->RemoteFeatureMap()->Find(name);
    EXPECT_NE(feature, nullptr) << name;
    return feature;
  }

  void NotifyExposureEnd(const char* notification) {
    ASSERT_TRUE(Feature("EventSelector")->SetEnumerationValue("ExposureEnd"));
    ASSERT_TRUE(Feature("EventNotification")->SetEnumerationValue(notification));
  }

  // Sets the exposure-end notification, registers the remote device event and counts the
  // callbacks of EventExposureEndFrameID.
  void Watch(const char* notification) {
    NotifyExposureEnd(notification);
    event_ = CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_REMOTE_DEVICE);
    ASSERT_NE(event_, nullptr);
    frameID_ = Feature("EventExposureEndFrameID");
    frameID_->RegisterCallback([this] { ++callbacks_; });
  }

  std::shared_ptr<kdga::CEvent> event_;
  std::shared_ptr<kdga::CFeature> frameID_;
  std::atomic<int> callbacks_{0};

  // Acquires kFrames frames; `onFrame` sees each filled buffer before it is queued again.
  void Acquire(const std::function<void(kdga::CBuffer&)>& onFrame) {
    auto newBuffer = CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
    ASSERT_NE(newBuffer, nullptr);
    kdga::BufferList buffers;
    for (int i = 0; i < 3; ++i) {
      buffers.push_back(
          tree_.stream->CreateBuffer(static_cast<std::uint32_t>(tree_.stream->GetPayloadSize())));
      ASSERT_TRUE(buffers.back()->Queue());
    }
    ASSERT_TRUE(tree_.stream->StartAcquisition());
    for (std::uint64_t seen = 0; seen < kFrames;) {
      std::shared_ptr<kdga::CBuffer> filled;
      ASSERT_TRUE(Eventually(
          [&] { return (filled = tree_.stream->GetFilledBuffer(buffers, newBuffer)) != nullptr; }));
      onFrame(*filled);
      ++seen;
      ASSERT_TRUE(filled->Queue());
    }
    ASSERT_TRUE(tree_.stream->StopAcquisition());  // closing the system frees the buffers
  }

  // Pushes a remote device event onto the device's registrations.
  void Push(std::int32_t idType, const std::vector<std::uint8_t>& id,
            const std::vector<std::uint8_t>& value) {
    ASSERT_EQ(sim_.PushEvent(KDSIM_MODULE_REMOTE_DEVICE, "SimDev0", GenTL::EVENT_REMOTE_DEVICE,
                             idType, id.data(), id.size(), GenTL::INFO_DATATYPE_BUFFER,
                             value.data(), value.size()),
              1);
  }
};

// A record in the camera's layout: ID at 2, block ID at 8, time stamp at 16, big-endian.
std::vector<std::uint8_t> Record(std::uint64_t frame, std::uint64_t time) {
  std::vector<std::uint8_t> r(KDSIM_EVENT_RECORD_SIZE, 0);
  r[2] = 0x90;
  r[3] = 0x01;
  for (int i = 0; i < 8; ++i) {
    r[8 + i] = static_cast<std::uint8_t>(frame >> (56 - 8 * i));
    r[16 + i] = static_cast<std::uint8_t>(time >> (56 - 8 * i));
  }
  return r;
}

std::vector<std::uint8_t> Text(const std::string& text) {
  return std::vector<std::uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

TEST_F(RemoteEventTest, EachFramesExposureEndReachesTheMapWithThatFrame) {
  OpenTree(OpenUpTo::kStream);
  Watch("On");
  auto timestamp = Feature("EventExposureEndTimestamp");
  EXPECT_FALSE(frameID_->IsReadable()) << "no event yet, and never the device's registers";

  Acquire([&](kdga::CBuffer& buffer) {
    // The camera queues a frame's event before the frame itself.
    ASSERT_TRUE(tree_.device->DeliverRemoteEvent(event_));
    EXPECT_EQ(Feature("EventExposureEnd")->GetIntegerValue(), 0x9001);
    EXPECT_EQ(frameID_->GetIntegerValue(), static_cast<std::int64_t>(buffer.GetFrameID()));
    EXPECT_EQ(timestamp->GetIntegerValue(), static_cast<std::int64_t>(buffer.GetTimeStamp()));
  });
  // Frames delivered before the stop sent theirs too: one event for each delivered frame.
  std::uint64_t later = 0;
  while (tree_.device->DeliverRemoteEvent(event_)) ++later;
  EXPECT_EQ(kFrames + later, tree_.stream->GetDeliveredBuffers());
  EXPECT_EQ(callbacks_.load(), static_cast<int>(kFrames + later));
  EXPECT_TRUE(log_->Lines().empty()) << log_->Lines().front();
}

// The host's event thread beside its acquisition loop: every frame's event arrives, in order.
TEST_F(RemoteEventTest, DeliveredOnAThreadOfItsOwnBesideTheAcquisition) {
  OpenTree(OpenUpTo::kStream);
  Watch("On");
  std::vector<std::int64_t> seen;
  std::thread events([&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.size() < kFrames && std::chrono::steady_clock::now() < deadline) {
      if (tree_.device->DeliverRemoteEvent(event_)) seen.push_back(frameID_->GetIntegerValue());
    }
  });
  Acquire([](kdga::CBuffer&) {});
  events.join();
  std::vector<std::int64_t> expected;
  for (std::uint64_t id = 1; id <= kFrames; ++id) expected.push_back(static_cast<std::int64_t>(id));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(callbacks_.load(), static_cast<int>(kFrames));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(RemoteEventTest, NotificationOffSendsNone) {
  OpenTree(OpenUpTo::kStream);
  ASSERT_TRUE(Feature("EventSelector")->SetEnumerationValue("FrameStart"));
  ASSERT_TRUE(Feature("EventNotification")->SetEnumerationValue("On")) << "another event";
  Watch("Off");
  Acquire([&](kdga::CBuffer&) { EXPECT_FALSE(tree_.device->DeliverRemoteEvent(event_)); });
  EXPECT_FALSE(event_->IsNewEventAvailable());
  EXPECT_FALSE(frameID_->IsReadable());
  EXPECT_EQ(callbacks_.load(), 0);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(RemoteEventTest, PushedEventsByTheirIdForm) {
  OpenTree(OpenUpTo::kDevice);
  auto event = CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_REMOTE_DEVICE);
  ASSERT_NE(event, nullptr);
  const std::uint32_t numeric = 0x9001;
  std::vector<std::uint8_t> numericID(4);
  std::memcpy(numericID.data(), &numeric, 4);
  struct Case {
    const char* what;
    std::int32_t idType;
    std::vector<std::uint8_t> id;
    bool delivered;
    std::int64_t frame;  // the event's frame ID; what EventExposureEndFrameID reads afterwards
  };
  const Case cases[] = {
      {"hexadecimal text", GenTL::INFO_DATATYPE_STRING, Text("9001"), true, 11},
      {"with 0x", GenTL::INFO_DATATYPE_STRING, Text("0x9001"), true, 12},
      {"a 32-bit number", GenTL::INFO_DATATYPE_UINT32, numericID, true, 13},
      {"an ID the description has no port for", GenTL::INFO_DATATYPE_STRING, Text("9002"), false,
       13},
  };
  for (const Case& c : cases) {
    Push(c.idType, c.id, Record(c.delivered ? static_cast<std::uint64_t>(c.frame) : 99, 0));
    EXPECT_EQ(tree_.device->DeliverRemoteEvent(event), c.delivered) << c.what;
    EXPECT_EQ(Feature("EventExposureEndFrameID")->GetIntegerValue(), c.frame) << c.what;
    EXPECT_FALSE(event->IsNewEventAvailable()) << c.what << ": the event is consumed";
  }
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(RemoteEventTest, RefusalsWriteOneLine) {
  OpenTree(OpenUpTo::kDevice);
  const std::string kContext = "CDevice DeliverRemoteEvent";
  auto remote = CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_REMOTE_DEVICE);
  auto error = CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_ERROR);
  ASSERT_NE(remote, nullptr);
  ASSERT_NE(error, nullptr);
  struct Case {
    const char* what;
    std::function<bool()> deliver;
    std::string line;
  };
  const Case cases[] = {
      {"no event", [&] { return tree_.device->DeliverRemoteEvent(nullptr); },
       CaughtFailureLine(kContext, "no registered event given")},
      {"an event of another type", [&] { return tree_.device->DeliverRemoteEvent(error); },
       CaughtFailureLine(kContext, "event type 0 carries no remote device event")},
      {"an ID that is no number",
       [&] {
         Push(GenTL::INFO_DATATYPE_STRING, Text("ExposureEnd"), Record(1, 1));
         return tree_.device->DeliverRemoteEvent(remote);
       },
       CaughtFailureLine(kContext, "the remote device event carries no usable event ID")},
  };
  for (const Case& c : cases) {
    log_->Clear();
    EXPECT_FALSE(c.deliver()) << c.what;
    EXPECT_EQ(Bodies(), std::vector<std::string>{c.line}) << c.what;
  }
}

TEST_F(RemoteEventTest, ProducerWithoutEventGetDataInfoRegistersNoEvent) {
  const auto& variant = UseVariant(KDSIM_PRODUCER_WITHOUT_EventGetDataInfo_PATH);
  OpenTree(OpenUpTo::kDevice, KDSIM_PRODUCER_WITHOUT_EventGetDataInfo_PATH);
  EXPECT_EQ(CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_REMOTE_DEVICE), nullptr);
  EXPECT_EQ(Bodies(), std::vector<std::string>{MissingEntryPointLine("EventGetDataInfo")});
  EXPECT_EQ(variant.CallCount("GCRegisterEvent"), 0u);
}

}  // namespace

// CDataStream::GetFilledBuffer over the simulated producer: one event per call, never
// waiting, the first list entry with the delivered handle, and the notice for a handle that no
// entry carries (the event is consumed all the same).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::CaughtFailureLine;
using kdga_test::DeviceTreeTest;
using kdga_test::GenTLErrorLine;
using kdga_test::Lines;
using kdga_test::OpenUpTo;
using KdGenericDeviceAccess::BufferList;
using KdGenericDeviceAccess::CBuffer;
using KdGenericDeviceAccess::CEvent;
using KdGenericDeviceAccess::CEventManager;

std::string NoBufferLine(void* handle) {
  return "No buffer could be found for the handle '" +
         std::to_string(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle))) +
         "' in 'CDataStream GetFilledBuffer'.";
}

class FilledBuffer : public DeviceTreeTest {
 protected:
  void SetUp() override {
    DeviceTreeTest::SetUp();
    sim_.SetCameraGeometry(16, 4, KDSIM_PIXEL_MONO8);
    stream_ = OpenTree(OpenUpTo::kStream).stream;
    ASSERT_NE(stream_, nullptr);
    for (int i = 0; i < 3; ++i) buffers_.push_back(stream_->CreateBuffer(64));
    event_ = CEventManager::RegisterEvent(stream_, GenTL::EVENT_NEW_BUFFER);
    ASSERT_NE(event_, nullptr);
    log_->Clear();
  }
  void TearDown() override {
    if (event_) CEventManager::UnregisterEvent(event_);
    DeviceTreeTest::TearDown();
  }

  // Puts these buffers into the output queue, each with its new-buffer event, in this order.
  void Deliver(const BufferList& buffers) {
    for (const auto& buffer : buffers) ASSERT_TRUE(buffer->Queue());
    ASSERT_TRUE(stream_->FlushInputToOutputQueue());
    log_->Clear();
  }

  std::uint64_t QueuedEvents() const { return sim_.StreamState().outputQueue; }

  std::shared_ptr<KdGenericDeviceAccess::CDataStream> stream_;
  BufferList buffers_;
  std::shared_ptr<CEvent> event_;
};

TEST_F(FilledBuffer, NothingQueuedGivesNoBufferTakesNothingAndWritesNothing) {
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  EXPECT_EQ(sim_.CallCount("EventGetData"), 0u);
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 1u);  // the queue count, asked once
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(FilledBuffer, ReturnsTheHostsBufferForEachEventInDeliveryOrder) {
  Deliver({buffers_[2], buffers_[0]});
  sim_.ClearCallLog();
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), buffers_[2]);
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 1u);
  EXPECT_EQ(sim_.CallCount("EventGetData"), 1u);
  EXPECT_EQ(sim_.LastCallArg("EventGetData", 0), 0u);  // timeout 0: never waits
  EXPECT_EQ(QueuedEvents(), 1u);
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), buffers_[0]);
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(FilledBuffer, FirstOfTwoEntriesWithTheDeliveredHandleWins) {
  // A second host object for the same producer buffer.
  const auto twin =
      std::make_shared<CBuffer>(InternalAccess::Key(), InternalAccess::Handle(*buffers_[1]),
                                InternalAccess::Parent(*buffers_[1]));
  Deliver({buffers_[1]});
  const BufferList list = {buffers_[0], twin, buffers_[1]};
  EXPECT_EQ(stream_->GetFilledBuffer(list, event_), twin);
}

TEST_F(FilledBuffer, FrontEntryWinsAlsoWhenTheSearchWouldStartBehindIt) {
  // After buffers_[0] at index 1 the next search would start at index 2, behind the twin.
  const auto twin =
      std::make_shared<CBuffer>(InternalAccess::Key(), InternalAccess::Handle(*buffers_[1]),
                                InternalAccess::Parent(*buffers_[1]));
  Deliver({buffers_[0], buffers_[1]});
  const BufferList list = {twin, buffers_[0], buffers_[1]};
  EXPECT_EQ(stream_->GetFilledBuffer(list, event_), buffers_[0]);
  EXPECT_EQ(stream_->GetFilledBuffer(list, event_), twin);
}

TEST_F(FilledBuffer, SearchWrapsAroundTheList) {
  for (const std::vector<int>& order : {std::vector<int>{1, 2, 0}, {2}, {1, 0}}) {
    BufferList delivered;
    for (const int index : order) delivered.push_back(buffers_[index]);
    Deliver(delivered);
    for (const int index : order) {
      EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), buffers_[index]);
    }
  }
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(FilledBuffer, UnknownHandleConsumesTheEventAndWritesTheNotice) {
  Deliver({buffers_[1]});
  const BufferList others = {buffers_[0], nullptr, buffers_[2]};
  EXPECT_EQ(stream_->GetFilledBuffer(others, event_), nullptr);
  EXPECT_EQ(Bodies(), Lines{NoBufferLine(InternalAccess::Handle(*buffers_[1]))});
  EXPECT_EQ(QueuedEvents(), 0u);
  EXPECT_FALSE(event_->IsNewEventAvailable());
}

TEST_F(FilledBuffer, EmptyListConsumesTheEventAndWritesTheNotice) {
  Deliver({buffers_[0]});
  EXPECT_EQ(stream_->GetFilledBuffer({}, event_), nullptr);
  EXPECT_EQ(Bodies(), Lines{NoBufferLine(InternalAccess::Handle(*buffers_[0]))});
  EXPECT_EQ(QueuedEvents(), 0u);
}

TEST_F(FilledBuffer, UnreadableEventDataLooksForHandleZero) {
  Deliver({buffers_[0]});
  sim_.InjectResult("EventGetData", GenTL::GC_ERR_TIMEOUT, 0, 1);
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  EXPECT_EQ(Bodies(), (Lines{GenTLErrorLine(-1011, "EventGetData", "CEvent GetNewBufferData"),
                             NoBufferLine(nullptr)}));
  // The next call takes the event the failed one left.
  log_->Clear();
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), buffers_[0]);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(FilledBuffer, FailedQueueQueryReadsAsNothingQueued) {
  Deliver({buffers_[0]});
  sim_.InjectResult("EventGetInfo", GenTL::GC_ERR_INVALID_HANDLE, 0, 1);
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_), nullptr);
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(-1006, "EventGetInfo", "CEvent GetInfo")});
  EXPECT_EQ(QueuedEvents(), 1u);
}

TEST_F(FilledBuffer, NoEventIsACaughtFailure) {
  Deliver({buffers_[0]});
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, nullptr), nullptr);
  EXPECT_EQ(Bodies(), Lines{CaughtFailureLine("CDataStream GetFilledBuffer", "no event given")});
  EXPECT_EQ(QueuedEvents(), 1u);
}

// The waiting form: the host's timeout goes to EventGetData, the queue is not asked first, and
// a wait that ends empty is silent.
TEST_F(FilledBuffer, WaitingFormPassesTheTimeoutAndWaitsForTheNextFrame) {
  sim_.SetFrameRate(20);  // the first frame is ready 50 ms after the start
  for (const auto& buffer : buffers_) ASSERT_TRUE(buffer->Queue());
  ASSERT_TRUE(stream_->StartAcquisition());
  log_->Clear();
  sim_.ClearCallLog();
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_, 10000), buffers_[0]);
  EXPECT_EQ(sim_.CallCount("EventGetInfo"), 0u);
  EXPECT_EQ(sim_.CallCount("EventGetData"), 1u);
  EXPECT_EQ(sim_.LastCallArg("EventGetData", 0), 10000u);
  EXPECT_TRUE(log_->Lines().empty());
  EXPECT_TRUE(stream_->StopAcquisition());
}

TEST_F(FilledBuffer, WaitingFormOutcomes) {
  struct Case {
    const char* name;
    std::uint64_t timeoutMs;
    GenTL::GC_ERROR injected;  // 0: none
    bool delivered;
    Lines lines;  // besides the notice for handle 0 after a failed fetch
  };
  const Case cases[] = {
      {"nothing came in time", 1, 0, false, {}},
      {"the producer's timeout answer", 5000, GenTL::GC_ERR_TIMEOUT, true, {}},
      {"a failed fetch",
       5000,
       GenTL::GC_ERR_ABORT,
       true,
       {GenTLErrorLine(-1012, "EventGetData", "CEvent GetNewBufferData"), NoBufferLine(nullptr)}},
      // Timeout 0 is the non-waiting form: the queue is asked first.
      {"timeout 0 on an empty queue", 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.delivered) Deliver({buffers_[1]});
    if (c.injected != 0) sim_.InjectResult("EventGetData", c.injected, 0, 1);
    sim_.ClearCallLog();
    log_->Clear();
    EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_, c.timeoutMs), nullptr);
    EXPECT_EQ(Bodies(), c.lines);
    EXPECT_EQ(sim_.CallCount("EventGetData"), c.timeoutMs == 0 ? 0u : 1u);
    // An event the failed fetch left is still there for the next call.
    if (c.delivered) {
      EXPECT_EQ(stream_->GetFilledBuffer(buffers_, event_, 5000), buffers_[1]);
    }
  }
}

TEST_F(FilledBuffer, WaitingFormWithoutARegisteredEventIsACaughtFailure) {
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, nullptr, 10), nullptr);
  const auto unregistered = std::make_shared<CEvent>(InternalAccess::Key(), nullptr);
  EXPECT_EQ(stream_->GetFilledBuffer(buffers_, unregistered, 10), nullptr);
  EXPECT_EQ(
      Bodies(),
      (Lines{CaughtFailureLine("CDataStream GetFilledBuffer", "no event given"),
             CaughtFailureLine("CDataStream GetFilledBuffer", "the event is not registered")}));
  EXPECT_EQ(sim_.CallCount("EventGetData"), 0u);
}

}  // namespace

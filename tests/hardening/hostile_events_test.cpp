// A producer that lies about events: a new-buffer event naming a buffer that does not exist,
// event data larger than the maximum it reported at registration, items that do not fit their
// size query, a queue count with nothing behind it.
#include <cstdint>
#include <string>

#include "HardeningFixture.h"

namespace kdga_test {
namespace {

class HostileEventTest : public HardeningTest {
 protected:
  // An error event on the system with the ID "AB" (text) and the value 7 (32-bit) queued.
  std::shared_ptr<kdga::CEvent> QueuedErrorEvent() {
    auto event = kdga::CEventManager::RegisterEvent(tree_.system, GenTL::EVENT_ERROR);
    EXPECT_NE(event, nullptr);
    const std::int32_t value = 7;
    EXPECT_EQ(sim_.PushEvent(KDSIM_MODULE_SYSTEM, nullptr, GenTL::EVENT_ERROR,
                             GenTL::INFO_DATATYPE_STRING, "AB", 3, GenTL::INFO_DATATYPE_INT32,
                             &value, sizeof value),
              1);
    return event;
  }

  // A new-buffer event on the stream with its one buffer filled and waiting.
  std::shared_ptr<kdga::CEvent> FilledBufferEvent() {
    auto event = kdga::CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
    EXPECT_NE(event, nullptr);
    EXPECT_TRUE(tree_.buffer->Queue());
    EXPECT_TRUE(tree_.stream->StartAcquisition());
    EXPECT_TRUE(Eventually([&] { return event->IsNewEventAvailable(); }));
    return event;
  }
};

TEST_F(HostileEventTest, NewBufferEventWithUnknownHandleGivesTheNotice) {
  ASSERT_TRUE(OpenTree(Level::kBuffer));
  const auto event = FilledBufferEvent();
  // The notice names the handle by its low 32 bits.
  ASSERT_EQ(hostile_.Lie("EventGetData", KDSIM_LIE_VALUE, 0x100000007u), 0);
  EXPECT_EQ(tree_.stream->GetFilledBuffer(tree_.buffers, event), nullptr);
  EXPECT_EQ(Bodies(), Lines{NoBufferLine(7)});
  EXPECT_TRUE(tree_.stream->StopAcquisition());
}

TEST_F(HostileEventTest, QueueCountWithNothingQueuedIsTheFetchsFailure) {
  ASSERT_TRUE(OpenTree(Level::kBuffer));
  const auto event = kdga::CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event, nullptr);
  ASSERT_EQ(hostile_.Lie("EventGetInfo", KDSIM_LIE_VALUE, 5, GenTL::EVENT_NUM_IN_QUEUE), 0);
  EXPECT_EQ(tree_.stream->GetFilledBuffer(tree_.buffers, event), nullptr);
  EXPECT_EQ(Bodies(),
            (Lines{GenTLErrorLine(GenTL::GC_ERR_TIMEOUT, "EventGetData", "CEvent GetNewBufferData"),
                   NoBufferLine(0)}));
}

TEST_F(HostileEventTest, EventDataLargerThanItsReportedMaximum) {
  ASSERT_TRUE(OpenTree(Level::kSystem));
  // Eight bytes promised at registration, the whole block delivered into them.
  ASSERT_EQ(hostile_.Lie("EventGetInfo", KDSIM_LIE_VALUE, 8, GenTL::EVENT_SIZE_MAX), 0);
  ASSERT_EQ(hostile_.Lie("EventGetData", KDSIM_LIE_SIZE_LESS), 0);
  const auto event = QueuedErrorEvent();
  const auto data = event->GetEventData(0);
  ASSERT_NE(data, nullptr);
  // The producer cannot decode the cut block it wrote; each item is its failure.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(data->ID));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(data->Data));
  const std::string refused =
      GenTLErrorLine(GenTL::GC_ERR_INVALID_PARAMETER, "EventGetDataInfo", "CEvent GetDataInfo");
  EXPECT_EQ(Bodies(), (Lines{refused, refused}));
}

TEST_F(HostileEventTest, EventDataWithAReportedMaximumOfZero) {
  ASSERT_TRUE(OpenTree(Level::kSystem));
  ASSERT_EQ(hostile_.Lie("EventGetInfo", KDSIM_LIE_VALUE, 0, GenTL::EVENT_SIZE_MAX), 0);
  const auto event = QueuedErrorEvent();
  EXPECT_EQ(event->GetEventData(0), nullptr);
  EXPECT_EQ(
      Bodies(),
      (Lines{GenTLErrorLine(GenTL::GC_ERR_INVALID_PARAMETER, "EventGetData", "CEvent GetData")}));
}

// Event items whose size query and fill disagree: only what the item buffer holds is decoded.
struct ItemLie {
  const char* name;
  std::int32_t lie;
  std::uint64_t amount;
  kdga::EventValue id;
  kdga::EventValue value;
};

const ItemLie kItemLies[] = {
    // The value's four bytes cut to three no longer make a 32-bit integer.
    {"SizeLess", KDSIM_LIE_SIZE_LESS, 1, std::string("41-42"), std::monostate{}},
    {"SizeMore", KDSIM_LIE_SIZE_MORE, 100, std::string("41-42-00"), std::int32_t{7}},
    {"NoClosingNul", KDSIM_LIE_NO_NUL, 0, std::string("41-42"), std::int32_t{7}},
    {"SizeZero", KDSIM_LIE_EMPTY, 0, std::monostate{}, std::monostate{}},
};

class HostileEventItemTest : public HostileEventTest,
                             public ::testing::WithParamInterface<ItemLie> {};

TEST_P(HostileEventItemTest, DecodesWhatTheItemBufferHolds) {
  const ItemLie& lie = GetParam();
  ASSERT_TRUE(OpenTree(Level::kSystem));
  const auto event = QueuedErrorEvent();
  ASSERT_EQ(hostile_.Lie("EventGetDataInfo", lie.lie, lie.amount), 0);
  const auto data = event->GetEventData(0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->ID, lie.id);
  EXPECT_EQ(data->Data, lie.value);
  EXPECT_EQ(Bodies(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Lies, HostileEventItemTest, ::testing::ValuesIn(kItemLies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kdga_test

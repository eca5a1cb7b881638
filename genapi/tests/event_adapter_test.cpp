// Device events fed to the port nodes that carry their EventID: the registers on such a port
// read the last event's bytes and fire their callbacks once per delivery.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/Load.h"

using namespace GenApi;
using genapi_test::Describe;
using genapi_test::LoadedMap;

namespace {

// Two event ports (one with a 0x prefix), a register that the event also overlaps on the
// device port, and a big-endian record: ID at 2, 64-bit block ID at 8, time stamp at 16.
const std::string kEvents = Describe(R"(
  <Port Name="ExposureEndPort"><EventID>9001</EventID></Port>
  <Port Name="OtherPort"><EventID>0x00A5</EventID></Port>
  <IntReg Name="EndId"><Address>2</Address><Length>2</Length><AccessMode>RO</AccessMode>
    <pPort>ExposureEndPort</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="EndFrame"><Address>8</Address><Length>8</Length><AccessMode>RO</AccessMode>
    <pPort>ExposureEndPort</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <Integer Name="EventExposureEndTimestamp"><pValue>EndTime</pValue></Integer>
  <IntReg Name="EndTime"><Address>16</Address><Length>8</Length><AccessMode>RO</AccessMode>
    <pPort>ExposureEndPort</pPort><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>
  <IntReg Name="Other"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>
    <pPort>OtherPort</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>
  <IntReg Name="DeviceReg"><Address>8</Address><Length>4</Length><AccessMode>RW</AccessMode>
    <pPort>Device</pPort></IntReg>
)");

std::vector<std::uint8_t> Record(std::uint16_t id, std::uint64_t frame, std::uint64_t time) {
  std::vector<std::uint8_t> r(24, 0);
  r[2] = static_cast<std::uint8_t>(id >> 8);
  r[3] = static_cast<std::uint8_t>(id);
  for (int i = 0; i < 8; ++i) {
    r[8 + i] = static_cast<std::uint8_t>(frame >> (56 - 8 * i));
    r[16 + i] = static_cast<std::uint8_t>(time >> (56 - 8 * i));
  }
  return r;
}

struct Recorder {
  std::map<std::string, int> calls;
  void OnNode(INode* node) { ++calls[std::string(node->GetName())]; }
};

class EventAdapter : public ::testing::Test {
 protected:
  // Every port connected to the device memory, as a host that connects all of them would.
  LoadedMap map{kEvents};
  CEventAdapter adapter{map.map._GetNodeMap()};
  std::int64_t Value(const char* name) { return CIntegerPtr(map.Node(name))->GetValue(); }
};

TEST_F(EventAdapter, RegistersReadTheLastEventAndFireOncePerDelivery) {
  Recorder recorder;
  for (const char* name : {"EndFrame", "EventExposureEndTimestamp", "Other", "DeviceReg"})
    Register(map.Node(name), recorder, &Recorder::OnNode, cbPostOutsideLock);
  const std::uint8_t device[4] = {0x11, 0x11, 0x11, 0x11};
  map.port.Poke(8, device, 4);  // what the device port holds at the same addresses
  EXPECT_EQ(Value("DeviceReg"), 0x11111111);

  auto first = Record(0x9001, 41, 123456789);
  EXPECT_EQ(adapter.DeliverEvent(0x9001, first.data(), 24), 1u);
  EXPECT_EQ(Value("EndId"), 0x9001);
  EXPECT_EQ(Value("EndFrame"), 41);
  EXPECT_EQ(Value("EventExposureEndTimestamp"), 123456789);
  EXPECT_EQ(recorder.calls["EndFrame"], 1);
  EXPECT_EQ(recorder.calls["EventExposureEndTimestamp"], 1);
  EXPECT_EQ(recorder.calls["Other"], 0) << "another event's port";
  EXPECT_EQ(recorder.calls["DeviceReg"], 0) << "the device port is untouched";
  EXPECT_EQ(Value("DeviceReg"), 0x11111111);

  auto second = Record(0x9001, 42, 987654321);
  EXPECT_EQ(adapter.DeliverEvent(gcstring("9001"), second.data(), 24), 1u);
  EXPECT_EQ(Value("EndFrame"), 42) << "cached bytes of the previous event are dropped";
  EXPECT_EQ(Value("EventExposureEndTimestamp"), 987654321);
  EXPECT_EQ(recorder.calls["EndFrame"], 2);

  const std::uint8_t other[4] = {7, 0, 0, 0};
  EXPECT_EQ(adapter.DeliverEvent(gcstring("0xa5"), other, 4), 1u);
  EXPECT_EQ(Value("Other"), 7);
  EXPECT_EQ(recorder.calls["Other"], 1);
  EXPECT_EQ(Value("EndFrame"), 42);
}

TEST_F(EventAdapter, EventPortsAreReadOnlyAndBoundedByTheEventData) {
  auto record = Record(0x9001, 5, 6);
  adapter.DeliverEvent(0x9001, record.data(), 16);  // a short event: no time stamp in it
  EXPECT_EQ(Value("EndFrame"), 5);
  EXPECT_THROW(Value("EventExposureEndTimestamp"), GenICam::AccessException);
  std::uint8_t byte = 0;
  EXPECT_THROW(CPortPtr(map.Node("ExposureEndPort"))->Write(&byte, 0, 1), GenICam::AccessException);
  EXPECT_EQ(map.Node("ExposureEndPort")->GetAccessMode(), RO);
}

TEST_F(EventAdapter, UnknownIdsAndBadInput) {
  auto record = Record(0x9002, 1, 1);
  EXPECT_EQ(adapter.DeliverEvent(0x9002, record.data(), 24), 0u);
  EXPECT_THROW(adapter.DeliverEvent(gcstring("90G1"), record.data(), 24),
               GenICam::InvalidArgumentException);
  EXPECT_THROW(adapter.DeliverEvent(gcstring(""), record.data(), 24),
               GenICam::InvalidArgumentException);
  EXPECT_THROW(adapter.DeliverEvent(0x9001, nullptr, 4), GenICam::InvalidArgumentException);
  EXPECT_THROW(adapter.DeliverEvent(0x9001, record.data(), -1), GenICam::InvalidArgumentException);
  EXPECT_THROW(CEventAdapter(nullptr), GenICam::InvalidArgumentException);
}

}  // namespace

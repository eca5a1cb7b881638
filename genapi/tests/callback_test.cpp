// Node callbacks: once per outermost change on every dependent node, inside or right after
// the node map's lock, and safe to remove at any time.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

#include "support/Load.h"

using namespace GenApi;
using genapi_test::Describe;
using genapi_test::LoadedMap;

namespace {

// Counts callbacks per node name.
struct Recorder {
  std::map<std::string, int> calls;
  void OnNode(INode* node) { ++calls[std::string(node->GetName())]; }
  int operator[](const char* name) { return calls[name]; }
};

const std::string kGraph = Describe(R"(
  <IntReg Name="Raw"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
  <Integer Name="Value"><pValue>Raw</pValue></Integer>
  <IntSwissKnife Name="Twice"><pVariable Name="V">Value</pVariable><Formula>V * 2</Formula></IntSwissKnife>
  <IntSwissKnife Name="Sum"><pVariable Name="A">Value</pVariable><pVariable Name="B">Twice</pVariable><Formula>A + B</Formula></IntSwissKnife>
  <Integer Name="Unrelated"><Value>0</Value></Integer>
  <IntReg Name="Status"><Address>4</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <pInvalidator>Value</pInvalidator></IntReg>
  <Integer Name="Selector"><Value>0</Value><pSelected>Selected</pSelected></Integer>
  <Integer Name="Selected"><Value>0</Value></Integer>
  <IntReg Name="Polled"><Address>8</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
    <PollingTime>100</PollingTime></IntReg>
  <Command Name="Reset"><pValue>Raw</pValue><CommandValue>1</CommandValue></Command>
)");

class Callbacks : public ::testing::Test {
 protected:
  LoadedMap map{kGraph};
  Recorder recorder;
  void Watch(std::initializer_list<const char*> names, ECallbackType type = cbPostInsideLock) {
    for (const char* name : names) Register(map.Node(name), recorder, &Recorder::OnNode, type);
  }
};

TEST_F(Callbacks, WriteReachesEveryDependentOnce) {
  Watch({"Raw", "Value", "Twice", "Sum", "Unrelated", "Status"});
  CIntegerPtr(map.Node("Value"))->SetValue(3);
  EXPECT_EQ(recorder["Raw"], 1);
  EXPECT_EQ(recorder["Value"], 1);
  EXPECT_EQ(recorder["Twice"], 1);
  EXPECT_EQ(recorder["Sum"], 1) << "reached along two paths, called once";
  EXPECT_EQ(recorder["Status"], 1) << "pInvalidator";
  EXPECT_EQ(recorder["Unrelated"], 0);
  EXPECT_EQ(CIntegerPtr(map.Node("Sum"))->GetValue(), 9);
}

TEST_F(Callbacks, InvalidatorDropsTheCache) {
  CIntegerPtr status = map.Node("Status");
  status->GetValue();
  int reads = map.port.reads;
  status->GetValue();
  EXPECT_EQ(map.port.reads, reads);
  CIntegerPtr(map.Node("Value"))->SetValue(1);
  status->GetValue();
  EXPECT_EQ(map.port.reads, reads + 1);
}

TEST_F(Callbacks, SelectorReachesSelected) {
  Watch({"Selected"});
  CIntegerPtr(map.Node("Selector"))->SetValue(1);
  EXPECT_EQ(recorder["Selected"], 1);
}

TEST_F(Callbacks, OneOutermostOperationFiresOnce) {
  Watch({"Value"});
  // A host that holds the map's lock makes its writes one operation.
  {
    AutoLock lock(map.map._GetNodeMap()->GetLock());
    CIntegerPtr(map.Node("Raw"))->SetValue(1);
    CIntegerPtr(map.Node("Raw"))->SetValue(2);
    EXPECT_EQ(recorder["Value"], 2) << "each write is its own outermost node-map operation";
  }
  recorder.calls.clear();
  map.Node("Raw")->InvalidateNode();
  EXPECT_EQ(recorder["Value"], 1);
}

TEST_F(Callbacks, InsideLockRunsWithTheLockHeld) {
  std::atomic<int> lockFreeDuringInside{-1}, lockFreeDuringOutside{-1};
  CLock& lock = map.map._GetNodeMap()->GetLock();
  auto probe = [&lock](std::atomic<int>& result) {
    std::thread other([&] {
      bool got = lock.TryLock();
      if (got) lock.Unlock();
      result = got ? 1 : 0;
    });
    other.join();
  };
  Register(
      map.Node("Value"), [&](INode*) { probe(lockFreeDuringInside); }, cbPostInsideLock);
  Register(
      map.Node("Value"), [&](INode*) { probe(lockFreeDuringOutside); }, cbPostOutsideLock);
  CIntegerPtr(map.Node("Raw"))->SetValue(7);
  EXPECT_EQ(lockFreeDuringInside, 0);
  EXPECT_EQ(lockFreeDuringOutside, 1);
}

TEST_F(Callbacks, CallbackMayUseTheMap) {
  std::int64_t seen = -1;
  Register(map.Node("Twice"), [&](INode* node) { seen = CIntegerPtr(node)->GetValue(); });
  CIntegerPtr(map.Node("Value"))->SetValue(21);
  EXPECT_EQ(seen, 42);
}

TEST_F(Callbacks, DeregisterStopsAndIsIdempotent) {
  CallbackHandleType handle = Register(map.Node("Value"), recorder, &Recorder::OnNode);
  EXPECT_NE(handle, 0);
  EXPECT_TRUE(Deregister(handle));
  EXPECT_FALSE(Deregister(handle));
  EXPECT_FALSE(Deregister(0));
  CIntegerPtr(map.Node("Value"))->SetValue(1);
  EXPECT_EQ(recorder["Value"], 0);
}

TEST_F(Callbacks, CallbackMayDeregisterItself) {
  int calls = 0;
  CallbackHandleType handle = 0;
  handle = Register(map.Node("Value"), [&](INode*) {
    ++calls;
    EXPECT_TRUE(Deregister(handle));
  });
  CIntegerPtr(map.Node("Value"))->SetValue(1);
  CIntegerPtr(map.Node("Value"))->SetValue(2);
  EXPECT_EQ(calls, 1);
}

TEST(CallbackLifetime, HandleOfDestroyedMapIsRefused) {
  CallbackHandleType handle;
  {
    LoadedMap map(kGraph);
    handle = Register(map.Node("Value"), [](INode*) {});
  }
  EXPECT_FALSE(Deregister(handle));
}

TEST_F(Callbacks, PollingInvalidatesWhenThePeriodRunsOut) {
  Watch({"Polled"});
  CIntegerPtr polled = map.Node("Polled");
  polled->GetValue();
  int reads = map.port.reads;
  map.map._Poll(60);
  EXPECT_EQ(recorder["Polled"], 0);
  polled->GetValue();
  EXPECT_EQ(map.port.reads, reads);
  map.map._Poll(50);
  EXPECT_EQ(recorder["Polled"], 1);
  polled->GetValue();
  EXPECT_EQ(map.port.reads, reads + 1);
}

TEST_F(Callbacks, DeviceChangeSeenOnIgnoreCacheFires) {
  Watch({"Value", "Twice"});
  CIntegerPtr value = map.Node("Value");
  EXPECT_EQ(value->GetValue(), 0);
  std::uint8_t bytes[4] = {5, 0, 0, 0};
  map.port.Poke(0, bytes, 4);
  EXPECT_EQ(value->GetValue(), 0) << "served from the cache";
  EXPECT_EQ(value->GetValue(false, true), 5);
  EXPECT_EQ(recorder["Twice"], 1);
  EXPECT_EQ(CIntegerPtr(map.Node("Twice"))->GetValue(), 10);
}

TEST_F(Callbacks, ThrowingCallbackReachesTheWriterAfterTheWrite) {
  Register(map.Node("Value"), [](INode*) { throw std::runtime_error("host callback failed"); });
  EXPECT_THROW(CIntegerPtr(map.Node("Raw"))->SetValue(4), std::runtime_error);
  EXPECT_EQ(CIntegerPtr(map.Node("Value"))->GetValue(), 4);
  // The lock was released: another thread can use the map.
  std::thread other([&] { EXPECT_EQ(CIntegerPtr(map.Node("Raw"))->GetValue(), 4); });
  other.join();
}

// Bit fields sharing one register: a write through one keeps the others' caches true, so a
// later read-modify-write through another field cannot restore stale bits.
TEST(SharedRegister, FieldsStayConsistent) {
  LoadedMap map(Describe(R"(
    <MaskedIntReg Name="Field"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><LSB>4</LSB><MSB>11</MSB></MaskedIntReg>
    <MaskedIntReg Name="Bit"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Bit>0</Bit></MaskedIntReg>
    <IntReg Name="Whole"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>)"));
  std::uint8_t image[4] = {0xA5, 0x3C, 0, 0};
  map.port.Poke(0, image, 4);
  CIntegerPtr field = map.Node("Field"), bit = map.Node("Bit"), whole = map.Node("Whole");
  Recorder recorder;
  Register(map.Node("Bit"), recorder, &Recorder::OnNode);
  Register(map.Node("Whole"), recorder, &Recorder::OnNode);
  EXPECT_EQ(field->GetValue(), 0xCA);
  EXPECT_EQ(bit->GetValue(), 1);
  EXPECT_EQ(whole->GetValue(), 0x3CA5);
  field->SetValue(0);
  EXPECT_EQ(recorder["Bit"], 0) << "its bit did not change";
  EXPECT_EQ(recorder["Whole"], 1);
  EXPECT_EQ(whole->GetValue(), 0x3005);
  bit->SetValue(0);
  EXPECT_EQ(map.port.Peek(0), 0x04);
  EXPECT_EQ(map.port.Peek(1), 0x30);
  EXPECT_EQ(field->GetValue(), 0);
}

}  // namespace

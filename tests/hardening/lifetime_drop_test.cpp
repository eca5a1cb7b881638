// Dropping feature maps, streams and devices while the host still holds what came from them:
// features keep their node map, buffers and events keep their stream's state, and calls on
// objects whose module was closed or left its list reach the producer with what they hold.
#include "LifetimeFixture.h"

namespace kdga_test {
namespace {

TEST_F(LifetimeTest, FeatureOutlivesItsReplacedMap) {
  OpenEverything();
  const auto temperature = held_.temperature;
  held_ = {};
  // A new Open builds new maps; the old one lives on in its feature, over the closed port.
  ASSERT_TRUE(tree_.device->Close());
  std::int32_t error = -1;
  ASSERT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  log_->Clear();
  EXPECT_EQ(temperature->GetName(), "DeviceTemperature");
  (void)temperature->GetFloatValue();
  EXPECT_EQ(
      Bodies(),
      (Lines{GenTLErrorLine(GenTL::GC_ERR_INVALID_HANDLE, "GCReadPort", "CTransportLayer Read"),
             CaughtFailureLine("CFeature GetFloatValue",
                               TransportFailure("Read", KDSIM_REG_DEVICE_TEMPERATURE, 8,
                                                GenTL::GC_ERR_INVALID_HANDLE))}));
  const auto current = Find(tree_.device->RemoteFeatureMap(), "DeviceTemperature");
  ASSERT_NE(current, nullptr);
  EXPECT_GT(current->GetFloatValue(), 0.0);
}

TEST_F(LifetimeTest, EntriesAndParentsOutliveEverythingElse) {
  OpenEverything();
  const auto entries = held_.pixelFormat->GetEnumerationNodes();
  const auto parents = held_.gain->GetParents();
  ASSERT_TRUE(entries.has_value() && !entries->empty());
  ASSERT_TRUE(parents.has_value() && !parents->empty());
  tree_ = {};
  held_ = {};
  // They keep their node map, and with it the producer, alive.
  EXPECT_TRUE(ProducerLoaded());
  for (const auto& entry : *entries) {
    EXPECT_EQ(entry->FeatureType(), kdga::CFeatureTypeInfo::ENUMERATIONENTRY);
    EXPECT_TRUE(entry->GetEnumEntryName().has_value());
  }
  EXPECT_TRUE(parents->front()->GetName().has_value());
  EXPECT_EQ(Bodies(), Lines{});
}

TEST_F(LifetimeTest, BufferAndEventOutliveTheirStreamAndDeviceObjects) {
  OpenEverything();
  {
    // The device leaves the interface's list; the host drops it and its stream.
    kdsim::Control producer(producer_);
    ASSERT_EQ(producer.RemoveDevice("SimDev0"), 0);
  }
  ASSERT_TRUE(tree_.interface->UpdateDevices(0));
  tree_.device.reset();
  tree_.stream.reset();
  held_.remoteMap.reset();
  log_->Clear();
  // Still open at the producer: the buffer and the event work through the states they keep.
  EXPECT_EQ(tree_.buffer->GetSize(), 4096u);
  EXPECT_TRUE(tree_.buffer->Queue());
  EXPECT_TRUE(tree_.buffer->IsQueued());
  EXPECT_FALSE(held_.newBufferEvent->IsNewEventAvailable());
  EXPECT_EQ(Bodies(), Lines{});
}

TEST_F(LifetimeTest, StreamAndBufferOfAClosedAndReopenedDeviceStayClosed) {
  OpenEverything();
  const auto oldStream = tree_.stream;
  ASSERT_TRUE(tree_.device->Close());
  std::int32_t error = -1;
  ASSERT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  // The list holds new objects; the old stream and its buffer went with the device they were
  // opened on, and reach the producer no more.
  ASSERT_EQ(tree_.device->Datastreams().size(), 1u);
  EXPECT_NE(tree_.device->Datastreams().front(), oldStream);
  log_->Clear();
  EXPECT_EQ(tree_.buffer->GetSize(), 0u);
  EXPECT_FALSE(oldStream->StartAcquisition());
  // An event on the device itself keeps its old handle, which the producer refuses.
  EXPECT_FALSE(held_.deviceEvent->IsNewEventAvailable());
  const std::string closed = "the data stream was closed with its device";
  EXPECT_EQ(
      Bodies(),
      (Lines{CaughtFailureLine("CBuffer GetSize", closed),
             CaughtFailureLine("CDataStream StartAcquisition", closed),
             GenTLErrorLine(GenTL::GC_ERR_INVALID_HANDLE, "EventGetInfo", "CEvent GetInfo")}));
}

// Host callbacks that end what they fire in: the registration itself, or the whole tree with
// the system. The feature that fires keeps its map, and the write completes.
TEST_F(LifetimeTest, CallbackUnregistersItselfWhileFiring) {
  OpenEverything();
  int calls = 0;
  const auto gain = held_.gain;
  gain->RegisterCallback([&] {
    ++calls;
    gain->UnregisterCallback();
  });
  EXPECT_TRUE(gain->SetFloatValue(2.0));
  EXPECT_TRUE(gain->SetFloatValue(3.0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Bodies(), Lines{});
}

TEST_F(LifetimeTest, CallbackDestroysTheTreeWhileFiring) {
  OpenEverything();
  const auto gain = held_.gain;
  int calls = 0;
  gain->RegisterCallback([&] {
    ++calls;
    tree_ = {};
    held_ = {};
  });
  EXPECT_TRUE(gain->SetFloatValue(2.0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gain->GetName(), "Gain");
  gain->UnregisterCallback();
}

}  // namespace
}  // namespace kdga_test

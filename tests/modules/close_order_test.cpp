// Closing a module with children still open: the producer frees them with their parent (the
// simulated producer does too, and refuses their handles afterwards), so the library releases
// them first, in the GenTL order, and afterwards refuses them without calling the producer.
#include "device_fixture.h"

namespace kdga_test {
namespace {

using kdga::CEventManager;

class CloseOrderTest : public DeviceTreeTest {
 protected:
  // Counts of the given entry points' calls since the last ClearCallLog.
  std::vector<std::uint64_t> Counts(const std::vector<const char*>& names) const {
    std::vector<std::uint64_t> counts;
    for (const char* name : names) counts.push_back(sim_.CallCount(name));
    return counts;
  }
};

TEST_F(CloseOrderTest, DeviceCloseReleasesItsGrabbingStreamFirst) {
  OpenTree(OpenUpTo::kStream);
  auto event = CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
  ASSERT_NE(event, nullptr);
  kdga::BufferList buffers;
  for (int i = 0; i < 3; ++i) buffers.push_back(tree_.stream->CreateBuffer(640 * 480));
  ASSERT_TRUE(tree_.stream->RevokeBuffer(buffers.back()));  // revoked by the host already
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(buffers[i]->Queue());
  ASSERT_TRUE(tree_.stream->StartAcquisition());
  sim_.ClearCallLog();
  log_->Clear();

  EXPECT_TRUE(tree_.device->Close());
  // Every step found the stream still open at the producer: none was refused.
  EXPECT_EQ(Bodies(), Lines{});
  EXPECT_EQ(Counts({"DSStopAcquisition", "DSFlushQueue", "DSRevokeBuffer", "GCUnregisterEvent",
                    "DSClose", "DevClose"}),
            (std::vector<std::uint64_t>{1, 1, 2, 1, 1, 1}));

  // What belonged to the stream reaches the producer no more.
  sim_.ClearCallLog();
  const std::string closed = "the data stream was closed with its device";
  EXPECT_FALSE(tree_.stream->Close());
  EXPECT_FALSE(tree_.stream->StopAcquisition());
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 0u);
  EXPECT_EQ(buffers[0]->GetSize(), 0u);
  EXPECT_FALSE(buffers[0]->Queue());
  EXPECT_FALSE(event->IsNewEventAvailable());
  EXPECT_EQ(tree_.stream->GetFilledBuffer(buffers, event), nullptr);
  CEventManager::UnregisterEvent(event);
  EXPECT_EQ(CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER), nullptr);
  EXPECT_EQ(Bodies(), (Lines{CaughtFailureLine("CDataStream Close", closed),
                             CaughtFailureLine("CDataStream StopAcquisition", closed),
                             CaughtFailureLine("CDataStream GetPayloadSize", closed),
                             CaughtFailureLine("CBuffer GetSize", closed),
                             CaughtFailureLine("CBuffer Queue", closed),
                             CaughtFailureLine("CEvent GetInfo", closed),
                             CaughtFailureLine("CEvent GetInfo", closed),
                             CaughtFailureLine("CEventManager UnregisterEvent", closed),
                             CaughtFailureLine("CEventManager RegisterEvent", closed)}));
  EXPECT_EQ(Counts({"DSClose", "DSStopAcquisition", "DSGetInfo", "DSGetBufferInfo", "DSQueueBuffer",
                    "EventGetInfo", "GCUnregisterEvent", "GCRegisterEvent"}),
            (std::vector<std::uint64_t>(8, 0)));
}

// A stream the host closed itself is left alone: the device closes with one call.
TEST_F(CloseOrderTest, DeviceCloseLeavesClosedStreamsAlone) {
  OpenTree(OpenUpTo::kStream);
  ASSERT_TRUE(tree_.stream->Close());
  sim_.ClearCallLog();
  EXPECT_TRUE(tree_.device->Close());
  EXPECT_EQ(Counts({"DSGetInfo", "DSFlushQueue", "DSClose", "DevClose"}),
            (std::vector<std::uint64_t>{0, 0, 0, 1}));
  EXPECT_EQ(Bodies(), Lines{});
}

// The host's own Close released the stream's buffers and events at the producer: reopened, the
// stream has none of them to release.
TEST_F(CloseOrderTest, StreamReopenedByTheHostReleasesOnlyWhatItHasNow) {
  OpenTree(OpenUpTo::kStream);
  ASSERT_NE(tree_.stream->CreateBuffer(640 * 480), nullptr);
  ASSERT_NE(CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER), nullptr);
  ASSERT_TRUE(tree_.stream->Close());
  ASSERT_TRUE(tree_.stream->Open());
  sim_.ClearCallLog();
  log_->Clear();
  EXPECT_TRUE(tree_.device->Close());
  EXPECT_EQ(Counts({"DSRevokeBuffer", "GCUnregisterEvent", "DSClose", "DevClose"}),
            (std::vector<std::uint64_t>{0, 0, 1, 1}));
  EXPECT_EQ(Bodies(), Lines{});
}

// A failing step is reported and the release goes on: the device still closes.
TEST_F(CloseOrderTest, FailedStreamStepIsReportedAndTheDeviceStillCloses) {
  OpenTree(OpenUpTo::kStream);
  sim_.InjectResult("DSFlushQueue", GenTL::GC_ERR_ERROR);
  sim_.ClearCallLog();
  EXPECT_TRUE(tree_.device->Close());
  EXPECT_EQ(Bodies(), Lines{GenTLErrorLine(GenTL::GC_ERR_ERROR, "DSFlushQueue", "CDevice Close")});
  EXPECT_EQ(Counts({"DSClose", "DevClose"}), (std::vector<std::uint64_t>{1, 1}));
}

TEST_F(CloseOrderTest, InterfaceCloseClosesItsOpenDevicesFirst) {
  OpenTree(OpenUpTo::kStream);
  sim_.ClearCallLog();
  EXPECT_TRUE(tree_.interface->Close());
  EXPECT_EQ(Bodies(), Lines{});
  EXPECT_EQ(Counts({"DSClose", "DevClose", "IFClose"}), (std::vector<std::uint64_t>{1, 1, 1}));

  sim_.ClearCallLog();
  const std::string closed = "the device was closed with its interface";
  EXPECT_EQ(tree_.device->GetModel(), std::nullopt);
  EXPECT_FALSE(tree_.device->Close());
  EXPECT_FALSE(tree_.stream->Close());
  EXPECT_EQ(Bodies(), (Lines{CaughtFailureLine("CDevice GetModel", closed),
                             CaughtFailureLine("CDevice Close", closed),
                             CaughtFailureLine("CDataStream Close",
                                               "the data stream was closed with its device")}));
  EXPECT_EQ(Counts({"IFGetDeviceInfo", "DevClose", "DSClose"}),
            (std::vector<std::uint64_t>{0, 0, 0}));

  // Opened again, the interface's devices reach the producer again.
  log_->Clear();
  ASSERT_TRUE(tree_.interface->Open());
  EXPECT_EQ(tree_.device->GetModel(), "SimCam");
  std::int32_t error = -1;
  EXPECT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
  EXPECT_EQ(WithoutNotices(Bodies()), Lines{});
}

TEST_F(CloseOrderTest, SystemCloseClosesItsOpenInterfacesFirst) {
  OpenTree(OpenUpTo::kStream);
  sim_.ClearCallLog();
  EXPECT_TRUE(tree_.system->Close());
  EXPECT_EQ(Bodies(), Lines{});
  EXPECT_EQ(Counts({"DSClose", "DevClose", "IFClose", "TLClose"}),
            (std::vector<std::uint64_t>{1, 1, 1, 1}));

  sim_.ClearCallLog();
  EXPECT_EQ(tree_.interface->GetDisplayName(), std::nullopt);
  EXPECT_EQ(Bodies(), Lines{CaughtFailureLine("CInterface GetDisplayName",
                                              "the interface was closed with its system")});
  EXPECT_EQ(sim_.CallCount("TLGetInterfaceInfo"), 0u);
}

}  // namespace
}  // namespace kdga_test

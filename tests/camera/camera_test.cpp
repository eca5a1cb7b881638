// The camera: the chain opened by one call and closed in order, devices found by ID, serial
// or user name, and an acquisition whose frames give their buffers back when released.
#include <gtest/gtest.h>

#include <vector>

#include "CameraFixture.h"

namespace kda = KdGenericDeviceAccess;

namespace {

class CameraTest : public kdga_test::CameraFixture {};

TEST_F(CameraTest, ListsEveryDeviceAndLeavesNothingOpen) {
  const auto devices = kda::CCamera::ListDevices(std::string(KDSIM_PRODUCER_PATH));
  ASSERT_EQ(devices.size(), 2u);
  const auto& first = devices[0];
  EXPECT_EQ(first.id, "SimDev0");
  EXPECT_EQ(first.vendor, "KdSim");
  EXPECT_EQ(first.model, "SimCam");
  EXPECT_EQ(first.serialNumber, "SN-SimDev0");
  EXPECT_EQ(first.producer, KDSIM_PRODUCER_PATH);
  EXPECT_EQ(first.interfaceId, "SimIF0");
  EXPECT_EQ(devices[1].id, "SimDev1");
  EXPECT_EQ(sim_.CallCount("IFClose"), sim_.CallCount("TLOpenInterface"));
  EXPECT_EQ(sim_.CallCount("TLClose"), 1u);
  EXPECT_EQ(sim_.CallCount("IFOpenDevice"), 0u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(CameraTest, OpensByIdSerialOrUserNameAndNamesTheOthersWhenNoneMatches) {
  sim_.SetDeviceInfoText("SimDev1", GenTL::DEVICE_INFO_USER_DEFINED_NAME, "left");
  for (const char* key : {"SimDev1", "SN-SimDev1", "left"}) {
    auto camera = Open(std::string(key));
    ASSERT_TRUE(camera) << key;
    EXPECT_EQ(camera->Description().id, "SimDev1");
    EXPECT_EQ(camera->Description().userDefinedName, "left");
    ASSERT_TRUE(camera->DataStream());
    EXPECT_TRUE(camera->RemoteFeatureMap()->Find("Width"));
  }
  EXPECT_FALSE(Open(std::string("SimDev7")));
  const auto lines = log_->Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("device 'SimDev7' not found; devices: SimDev0, SimDev1"),
            std::string::npos);
}

TEST_F(CameraTest, DestructorClosesTheChainInReverseOrder) {
  {
    auto camera = Open();
    ASSERT_TRUE(camera);
    ASSERT_TRUE(camera->StartAcquisition(3));
    EXPECT_TRUE(sim_.StreamState().grabbing);
  }
  for (const char* close : {"DSStopAcquisition", "DSClose", "DevClose", "IFClose", "TLClose"}) {
    EXPECT_EQ(sim_.CallCount(close), 1u) << close;
  }
  EXPECT_EQ(sim_.CallCount("DSRevokeBuffer"), 3u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(CameraTest, ReleasedFramesGoBackToTheProducerAndHeldOnesDoNot) {
  auto camera = Open();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(camera->StartAcquisition(3));
  ASSERT_EQ(camera->Acquisition()->BufferCount(), 3u);
  std::uint64_t lastId = 0;
  for (int i = 0; i < 20; ++i) {  // more frames than buffers: each release re-queues
    kda::CFrame frame = camera->GetFrame(1000);
    ASSERT_TRUE(frame) << i;
    EXPECT_GT(frame->GetFrameID(), lastId);
    lastId = frame->GetFrameID();
    EXPECT_TRUE(kdsim::CheckPattern(frame->GetMemoryPointer(), frame->GetSizeFilled(), lastId, 640,
                                    480, KDSIM_PIXEL_MONO8));
  }
  std::vector<kda::CFrame> held;
  for (int i = 0; i < 3; ++i) held.push_back(camera->GetFrame(1000));
  EXPECT_FALSE(camera->GetFrame(50)) << "every buffer is held by the host";
  held[0].Release();
  EXPECT_TRUE(camera->GetFrame(1000));
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(CameraTest, FramesHeldPastTheStopQueueNothing) {
  auto camera = Open();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(camera->StartAcquisition(2));
  kda::CFrame frame = camera->GetFrame(1000);
  ASSERT_TRUE(frame);
  ASSERT_TRUE(camera->StopAcquisition());
  const auto queued = sim_.CallCount("DSQueueBuffer");
  EXPECT_TRUE(frame.Release());
  EXPECT_EQ(sim_.CallCount("DSQueueBuffer"), queued);
  EXPECT_FALSE(camera->GetFrame(10));
  // A frame may also outlive the camera itself.
  ASSERT_TRUE(camera->StartAcquisition(2));
  frame = camera->GetFrame(1000);
  ASSERT_TRUE(frame);
  camera.reset();
  frame = kda::CFrame();
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(CameraTest, FailedStartUndoesWhatItDidAndSaysWhy) {
  auto camera = Open();
  ASSERT_TRUE(camera);
  sim_.InjectResult("DSAllocAndAnnounceBuffer", GenTL::GC_ERR_RESOURCE_EXHAUSTED, 2, 1);
  EXPECT_FALSE(camera->StartAcquisition(4));
  EXPECT_EQ(log_->Lines().size(), 1u);
  EXPECT_FALSE(camera->Acquisition());
  EXPECT_EQ(sim_.CallCount("DSRevokeBuffer"), 2u) << "the two announced buffers";
  EXPECT_EQ(sim_.StreamState().announced, 0u);
  log_->Clear();
  EXPECT_TRUE(camera->StartAcquisition(4)) << "and a later start works";
  EXPECT_TRUE(camera->GetFrame(1000));
}

TEST_F(CameraTest, ABufferSetOverTheMemoryLimitIsRefusedBeforeAnyIsAnnounced) {
  constexpr std::uint64_t kFrameBytes = 640 * 480;
  struct Case {
    std::uint64_t limit;
    std::uint32_t buffers;
    bool starts;
  };
  const Case cases[] = {
      {kda::kDefaultBufferMemoryLimit, 100000, false},  // 30 GB by default: refused
      {kda::kDefaultBufferMemoryLimit, 4, true},
      {3 * kFrameBytes, 3, true},  // exactly the limit
      {3 * kFrameBytes, 4, false},
      {0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.buffers) + " buffers under " + std::to_string(c.limit));
    kda::CameraOptions options;
    options.producer = KDSIM_PRODUCER_PATH;
    options.bufferMemoryLimit = c.limit;
    auto camera = kda::CCamera::Open(options);
    ASSERT_TRUE(camera);
    sim_.ClearCallLog();
    log_->Clear();
    EXPECT_EQ(camera->StartAcquisition(c.buffers), c.starts);
    if (c.starts) {
      EXPECT_TRUE(camera->GetFrame(1000));
      continue;
    }
    EXPECT_EQ(sim_.CallCount("DSAllocAndAnnounceBuffer"), 0u);
    const auto lines = Bodies();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(
                  std::to_string(c.buffers) + " buffers of " + std::to_string(kFrameBytes) +
                  " bytes exceed the buffer memory limit of " + std::to_string(c.limit) + " bytes"),
              std::string::npos)
        << lines[0];
  }
}

}  // namespace

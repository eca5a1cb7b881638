// Acquisition control through the remote map: the image format locked while the stream
// grabs, and software triggering that starts exactly one frame per execution.
#include "HostTest.h"

namespace {

using kdga_test::HostTest;

// An upper limit, as NextFrame returns as soon as a frame is there. The quiet wait below is spent
// in full whenever the test passes, so it is kept short.
constexpr auto kFrameWait = std::chrono::seconds(5);
// How long a frame that must not come is waited for.
constexpr auto kQuietWait = std::chrono::milliseconds(200);

class AcquisitionControl : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // A missing stream fails here and the test body is not run. Clearing the log afterwards drops
    // the lines written while opening, so the tests can expect Bodies() to hold only what they
    // caused.
    ASSERT_TRUE(OpenTree().stream);
    log_->Clear();
  }
};

// The description locks the image format with AcquisitionInProgress.
const char* const kLockedWhileGrabbing[] = {"Width", "Height", "OffsetX", "OffsetY", "PixelFormat"};
// These show that the lock is limited to the image format and doesn't cover the whole remote map.
const char* const kFreeWhileGrabbing[] = {"Gain", "ExposureTime", "DeviceUserID"};

// Checks the same features before, during and after grabbing, so a lock that is permanent or never
// released fails too. The inner block ends the acquisition: its buffers are revoked before the
// width, and with it the payload size, is changed.
TEST_F(AcquisitionControl, ImageFormatIsLockedOnlyWhileGrabbing) {
  for (const char* name : kLockedWhileGrabbing) EXPECT_TRUE(Remote(name).IsWriteable()) << name;
  {
    kdga_test::Acquisition acquisition(tree_.stream, 2);
    ASSERT_TRUE(acquisition.Ready());
    ASSERT_TRUE(acquisition.Start());
    for (const char* name : kLockedWhileGrabbing) {
      // "RO" asks for more than a refused write: the feature must stay readable while it is
      // locked.
      EXPECT_EQ(kdga_test::AccessOf(Remote(name)), "RO") << name;
    }
    for (const char* name : kFreeWhileGrabbing) EXPECT_TRUE(Remote(name).IsWriteable()) << name;
    // Asking for access must not log anything, and the line count below relies on an empty log.
    EXPECT_EQ(Bodies(), kdga_test::Lines{});

    // A refused write names the operation once, and the camera keeps its geometry.
    EXPECT_FALSE(Remote("Width").SetIntegerValue(320));
    EXPECT_FALSE(Remote("PixelFormat").SetEnumerationValue("RGB8"));
    const auto lines = Bodies();
    // Fatal, since both lines are indexed next. The comparison with rfind at position 0 tests only
    // how a line begins, leaving the error text after it open.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Exception in 'CFeature SetIntegerValue', error is '", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("Exception in 'CFeature SetEnumerationValue', error is '", 0), 0u)
        << lines[1];
    // Removes the two expected lines, so the empty-log check at the end covers everything that
    // follows.
    log_->Clear();
    // Free while grabbing, and it leaves the pattern as it is (gain would not).
    EXPECT_TRUE(Remote("ExposureTime").SetFloatValue(20.0));
    const auto frame = acquisition.NextFrame(kFrameWait);
    ASSERT_NE(frame, nullptr);
    // The full-size Mono8 frame shows that neither refused write reached the camera.
    kdga_test::ExpectFrame(*frame, 640, 480, KDSIM_PIXEL_MONO8);
    // Stopping here checks the result and clears the started state, so the destructor doesn't stop
    // a second time.
    ASSERT_TRUE(acquisition.Stop());
  }
  for (const char* name : kLockedWhileGrabbing) EXPECT_TRUE(Remote(name).IsWriteable()) << name;
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 640);
  EXPECT_TRUE(Remote("Width").SetIntegerValue(320));
  // One byte per pixel: 320 * 480 = 153600, half of the 307200 bytes at width 640. The stream must
  // report the new size without being reopened.
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 320u * 480u);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(AcquisitionControl, SoftwareTriggerWaitsForTriggerMode) {
  // The same reference is used throughout, so its availability has to follow TriggerMode and can't
  // be a value fixed at lookup.
  auto& trigger = Remote("TriggerSoftware");
  EXPECT_FALSE(trigger.IsAvailable());
  // Executing an unavailable command returns false and logs exactly one line; it doesn't throw
  // into the test.
  EXPECT_FALSE(trigger.ExecuteCommand());
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Exception in 'CFeature ExecuteCommand', error is '", 0), 0u)
      << lines[0];
  log_->Clear();
  ASSERT_TRUE(Remote("TriggerMode").SetEnumerationValue("On"));
  EXPECT_TRUE(trigger.IsAvailable());
  EXPECT_EQ(kdga_test::AccessOf(trigger), "RW");
  ASSERT_TRUE(Remote("TriggerMode").SetEnumerationValue("Off"));
  EXPECT_FALSE(trigger.IsAvailable());
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

// Trigger mode is switched on before the start, so no free-running frame can slip in and shift the
// frame numbers.
TEST_F(AcquisitionControl, EachSoftwareTriggerGivesExactlyOneFrame) {
  ASSERT_TRUE(Remote("TriggerMode").SetEnumerationValue("On"));
  kdga_test::Acquisition acquisition(tree_.stream, 4);
  ASSERT_TRUE(acquisition.Ready());
  ASSERT_TRUE(acquisition.Start());
  EXPECT_EQ(acquisition.NextFrame(kQuietWait), nullptr) << "no frame without a trigger";
  EXPECT_EQ(tree_.stream->GetStartedFrames(), 0u);
  for (std::uint64_t trigger = 1; trigger <= 3; ++trigger) {
    SCOPED_TRACE("trigger " + std::to_string(trigger));
    ASSERT_TRUE(Remote("TriggerSoftware").ExecuteCommand());
    const auto frame = acquisition.NextFrame(kFrameWait);
    ASSERT_NE(frame, nullptr);
    // Frame numbers start at 1 and rise by one with each trigger, so a skipped or extra frame
    // shows up here.
    EXPECT_EQ(frame->GetFrameID(), trigger);
    kdga_test::ExpectFrame(*frame, 640, 480, KDSIM_PIXEL_MONO8);
    // Waiting again after the frame catches a second one from the same trigger, and the delivered
    // count confirms it from the stream's side.
    EXPECT_EQ(acquisition.NextFrame(kQuietWait), nullptr) << "one trigger, one frame";
    EXPECT_EQ(tree_.stream->GetDeliveredBuffers(), trigger);
    // The buffer goes back only after its contents have been checked, as a queued buffer may be
    // filled again.
    ASSERT_TRUE(acquisition.Requeue(frame));
  }
  EXPECT_EQ(tree_.stream->GetStartedFrames(), 3u);
  EXPECT_EQ(tree_.stream->GetLostFrames(), 0u);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(AcquisitionControl, FreeRunningAgainWhenTriggerModeIsOff) {
  ASSERT_TRUE(Remote("TriggerMode").SetEnumerationValue("On"));
  kdga_test::Acquisition acquisition(tree_.stream, 4);
  ASSERT_TRUE(acquisition.Ready());
  ASSERT_TRUE(acquisition.Start());
  EXPECT_EQ(acquisition.NextFrame(kQuietWait), nullptr);
  // Switched while the stream is running: frames must begin to flow without a restart.
  ASSERT_TRUE(Remote("TriggerMode").SetEnumerationValue("Off"));
  // Ten frames from four buffers mean that buffers have to go round more than once, which they can
  // only do through Requeue.
  for (int i = 0; i < 10; ++i) {
    const auto frame = acquisition.NextFrame(kFrameWait);
    ASSERT_NE(frame, nullptr) << "frame " << i;
    ASSERT_TRUE(acquisition.Requeue(frame));
  }
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(AcquisitionControl, AcquisitionStopAndStartCommandsDisarmAndArm) {
  kdga_test::Acquisition acquisition(tree_.stream, 4);
  ASSERT_TRUE(acquisition.Ready());
  // Disarmed before the host starts the stream, so the start itself succeeds and yet no frame
  // arrives. The later command arms the camera on the stream already running, and the frame that
  // follows must be complete.
  ASSERT_TRUE(Remote("AcquisitionStop").ExecuteCommand());
  ASSERT_TRUE(acquisition.Start());
  EXPECT_EQ(acquisition.NextFrame(kQuietWait), nullptr) << "a disarmed camera sends nothing";
  ASSERT_TRUE(Remote("AcquisitionStart").ExecuteCommand());
  const auto frame = acquisition.NextFrame(kFrameWait);
  ASSERT_NE(frame, nullptr);
  kdga_test::ExpectFrame(*frame, 640, 480, KDSIM_PIXEL_MONO8);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

}  // namespace

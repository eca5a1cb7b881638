// Several cameras in one process: one open system per producer shared by its cameras and the
// device list, closed after the last of them; cameras grabbing at once from one or several
// threads; failures that name their real cause.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "CameraFixture.h"

namespace kda = KdGenericDeviceAccess;

namespace {

class MultiCameraTest : public kdga_test::CameraFixture {
 protected:
  // Takes `count` frames, each newer than the last and holding the camera's pattern.
  static bool Grab(kda::CCamera& camera, int count) {
    // Starts at zero, so the first frame must have an ID of at least 1.
    std::uint64_t last = 0;
    for (int i = 0; i < count; ++i) {
      kda::CFrame frame = camera.GetFrame(2000);
      // Gaps are accepted, repeats and steps back are not: 5 after 3 passes, 3 after 3 fails. A
      // frame that does not arrive within the timeout also ends the run.
      if (!frame || frame->GetFrameID() <= last) return false;
      last = frame->GetFrameID();
      // The pattern is checked against the frame's own ID, so a buffer whose content belongs to
      // another frame fails even when the IDs rise properly.
      if (!kdsim::CheckPattern(frame->GetMemoryPointer(), frame->GetSizeFilled(), last, 640, 480,
                               KDSIM_PIXEL_MONO8)) {
        return false;
      }
    }
    // The result is a plain bool because Grab also runs on worker threads; the test's main thread
    // does the asserting.
    return true;
  }

  std::vector<std::string> ListedIds() {
    std::vector<std::string> ids;
    for (const auto& found : kda::CCamera::ListDevices(std::string(KDSIM_PRODUCER_PATH))) {
      ids.push_back(found.id);
    }
    return ids;
  }
};

TEST_F(MultiCameraTest, CamerasOfOneProducerShareItsSystemUntilTheLastCloses) {
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first);
  ASSERT_TRUE(second) << "the second device of the producer, not a second GCInitLib";
  EXPECT_EQ(first->Description().id, "SimDev0");
  EXPECT_EQ(second->Description().id, "SimDev1");
  EXPECT_EQ(first->System(), second->System());
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((ListedIds()), (std::vector<std::string>{"SimDev0", "SimDev1"}))
      << "the list works while cameras are open";
  EXPECT_TRUE(first->SystemFeatureMap()->Find("TLID")->GetStringValue());

  first.reset();
  // The device closes with its camera, while the system stays open for the one remaining.
  EXPECT_EQ(sim_.CallCount("DevClose"), 1u);
  EXPECT_EQ(sim_.CallCount("TLClose"), 0u) << "the second camera still holds the system";
  EXPECT_EQ(second->RemoteFeatureMap()->Find("Width")->GetIntegerValue(), 640);
  // Asks by name for the device that the reset above gave back; SimDev1 is still held by the
  // second camera.
  auto again = Open("SimDev0");
  ASSERT_TRUE(again) << "a device given back can be opened again";
  again.reset();
  second.reset();
  EXPECT_EQ(sim_.CallCount("TLClose"), 1u);
  EXPECT_EQ(sim_.CallCount("GCCloseLib"), 1u);
  // The number of interface opens is not fixed here; what counts is that each has its matching
  // close by the time the system is gone.
  EXPECT_EQ(sim_.CallCount("IFClose"), sim_.CallCount("TLOpenInterface"));
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
  EXPECT_TRUE(log_->Lines().empty());

  // Nothing is held now: the next camera opens the producer afresh.
  ASSERT_TRUE(Open());
  // Call counts add up over the whole test: one initialisation from the first part and one from
  // this camera, which is a temporary and already closed again here.
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 2u);
}

TEST_F(MultiCameraTest, AnotherSpellingOfTheProducerPathIsTheSameProducer) {
  auto first = Open();
  const std::filesystem::path path = KDSIM_PRODUCER_PATH;
  kda::CameraOptions options;
  // Yields "dir/./name": a different string for the same file, so comparing the paths as text
  // would take it for a second producer.
  options.producer = (path.parent_path() / "." / path.filename()).string();
  auto second = kda::CCamera::Open(options);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->System(), second->System());
  EXPECT_EQ(second->Description().producer, *options.producer) << "named as the host named it";
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
}

// Both simulated devices are taken first, so each case below must fail, and each for a different
// reason: the named device is open, no free one is left, or the name is unknown.
TEST_F(MultiCameraTest, FailuresNameTheirCause) {
  auto first = Open();
  auto second = Open();
  ASSERT_TRUE(first && second);
  struct Case {
    std::optional<std::string> device;
    std::string text;
  };
  const Case cases[] = {
      {"SimDev0", "device 'SimDev0' is open in this process already"},
      {std::nullopt,
       "no free device: every device found is open in this process already (SimDev0, SimDev1)"},
      {"SimDev7", "device 'SimDev7' not found; devices: SimDev0, SimDev1"},
  };
  // The log is cleared for each case, so the single line expected after it can only come from that
  // attempt.
  for (const auto& c : cases) {
    log_->Clear();
    EXPECT_FALSE(Open(c.device));
    const auto lines = log_->Lines();
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_NE(lines[0].find(c.text), std::string::npos) << lines[0];
  }
  // Three failed attempts later the producer has still been initialised once: they went through
  // the system that is already open.
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
}

// The producer is initialised outside the cameras' shared system, so the camera's own GCInitLib is
// refused. Two lines must result: first the refused call with its error code, then what the camera
// was trying to do.
TEST_F(MultiCameraTest, AProducerTheHostHoldsItselfIsNamedWithItsRefusal) {
  auto system = OpenSystem();  // the host's own, outside the short path
  EXPECT_FALSE(Open());
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(std::to_string(GenTL::GC_ERR_RESOURCE_IN_USE)), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("GCInitLib"), std::string::npos) << lines[0];
  EXPECT_NE(
      lines[1].find(std::string("cannot open ") + KDSIM_PRODUCER_PATH + " to look for a device"),
      std::string::npos)
      << lines[1];
}

TEST_F(MultiCameraTest, LongListsInFailuresAreBounded) {
  // Adds 38 devices, SimDev2 to SimDev39, to the SimDev0 and SimDev1 already there. Of these 40
  // the message names ten and counts the other 30.
  for (int i = 2; i < 40; ++i) {
    ASSERT_EQ(sim_.AddDevice("SimIF0", ("SimDev" + std::to_string(i)).c_str()), 0);
  }
  EXPECT_FALSE(Open("Nowhere"));
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("devices: SimDev0, SimDev1, SimDev2, SimDev3, SimDev4, SimDev5, "
                          "SimDev6, SimDev7, SimDev8, SimDev9 and 30 more"),
            std::string::npos)
      << lines[0];
}

TEST_F(MultiCameraTest, CamerasGrabAtOnceFromSeveralThreadsWhileTheListIsRead) {
  // Elements of a braced list are initialised from left to right, so the two opens run one after
  // the other.
  std::array<std::unique_ptr<kda::CCamera>, 2> cameras{Open(), Open()};
  for (auto& camera : cameras) {
    ASSERT_TRUE(camera);
    // These assertions return from the test on failure, so they come before the first thread
    // starts; leaving with an unjoined std::thread would terminate the process.
    ASSERT_TRUE(camera->StartAcquisition(3));
  }
  std::atomic<int> grabbed{0};
  std::vector<std::thread> grabbers;
  for (auto& camera : cameras) {
    // The captured reference names the array element, not a loop copy, and the array outlives the
    // threads joined below.
    grabbers.emplace_back([&grabbed, &camera] {
      if (Grab(*camera, 40)) ++grabbed;
    });
  }
  // Runs on the main thread while the grabbers are busy; both devices must stay in the list
  // although they are open.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ListedIds().size(), 2u);
  for (auto& thread : grabbers) thread.join();
  EXPECT_EQ(grabbed.load(), 2);
  EXPECT_TRUE(log_->Lines().empty());
}

// Several threads take frames from one camera at once, and the frames they hold at the end go
// back on their threads while the camera stops: no buffer goes to two threads, and none is
// queued once the stop has begun (the producer would refuse a revoked buffer with a line).
TEST_F(MultiCameraTest, ThreadsTakeFromOneCameraAndReleaseWhileItStops) {
  auto camera = Open();
  ASSERT_TRUE(camera);
  // With eight buffers and four threads, the frames held at the end take up four buffers at most.
  constexpr int kThreads = 4;
  for (int round = 0; round < 10; ++round) {
    ASSERT_TRUE(camera->StartAcquisition(8));
    std::array<kda::CFrame, kThreads> held;
    // Declared inside the round, so IDs that start over after a restart are not mistaken for
    // duplicates.
    std::array<std::vector<std::uint64_t>, kThreads> ids;
    std::atomic<int> holding{0};
    std::atomic<bool> stopping{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kThreads; ++t) {
      takers.emplace_back([&, t] {
        for (int i = 0; i < 10; ++i) {
          const kda::CFrame frame = camera->GetFrame(2000);
          if (!frame) ++failed;
          if (frame) ids[t].push_back(frame->GetFrameID());
        }
        // Kept outside the counted IDs, so this frame does not enter the sum checked after the
        // round.
        held[t] = camera->GetFrame(2000);
        if (!held[t]) ++failed;
        // Counted even when no frame came; otherwise one failure would leave the main thread
        // waiting forever.
        ++holding;
        while (!stopping) std::this_thread::yield();
        // Must succeed whether it runs before, during or after the stop.
        if (!held[t].Release()) ++failed;
      });
    }
    while (holding < kThreads) std::this_thread::yield();
    // Set just before the stop, so the releases on the four threads overlap with it.
    stopping = true;
    EXPECT_TRUE(camera->StopAcquisition());
    for (auto& thread : takers) thread.join();
    EXPECT_EQ(failed.load(), 0) << round;
    std::set<std::uint64_t> distinct;
    for (const auto& taken : ids) distinct.insert(taken.begin(), taken.end());
    // Four threads with ten frames each make 40 IDs. A frame handed to two threads would be in the
    // set once and lower the count.
    EXPECT_EQ(distinct.size(), std::size_t{kThreads * 10}) << round;
  }
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(MultiCameraTest, ThreadsOpeningAtOnceGetOneDeviceEach) {
  std::array<std::unique_ptr<kda::CCamera>, 2> cameras;
  std::vector<std::thread> openers;
  for (auto& camera : cameras) {
    openers.emplace_back([this, &camera] {
      // Each thread writes its own slot of the array, so no lock is needed; the main thread reads
      // the slots after the joins.
      camera = Open();
      // A failed grab empties the slot, which the main thread's check after the joins then
      // reports.
      if (camera && camera->StartAcquisition(2) && !Grab(*camera, 10)) camera.reset();
    });
  }
  for (auto& thread : openers) thread.join();
  ASSERT_TRUE(cameras[0] && cameras[1]);
  EXPECT_NE(cameras[0]->Description().id, cameras[1]->Description().id);
  EXPECT_EQ(sim_.CallCount("GCInitLib"), 1u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(MultiCameraTest, OneThreadTakesFromSeveralCamerasInTurn) {
  auto left = Open();
  auto right = Open();
  ASSERT_TRUE(left && right);
  ASSERT_TRUE(left->StartAcquisition(2));
  ASSERT_TRUE(right->StartAcquisition(2));
  for (int i = 0; i < 10; ++i) {
    // Both frames are held at the same time, so a frame of one camera must not get in the way of
    // taking one from the other.
    kda::CFrame a = left->GetFrame(2000);
    kda::CFrame b = right->GetFrame(2000);
    ASSERT_TRUE(a && b) << i;
  }
  right.reset();  // the other keeps grabbing
  EXPECT_TRUE(Grab(*left, 5));
  EXPECT_TRUE(log_->Lines().empty());
}

}  // namespace

// The third-party GigE Vision consumer (Debian's, run as its own program) against our device:
// it discovers it by broadcast, reads its features and takes pixel-exact frames, across the
// 16-bit block-ID wrap and with extended IDs past 32 bits too, and in one packet. Every test in a
// network namespace of its own.
#include <cstdio>

#include "DeviceTestSupport.h"

using namespace kdgev_test;

namespace {

#ifdef KDGEV_SANITIZED
constexpr int kFrames = 20;
#else
constexpr int kFrames = 100;
#endif

// A program's exit status and what it printed.
int RunProgram(const std::string& program, const std::string& arguments, std::string& output) {
  const std::string command = "timeout 60 " + program + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) output += line;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunPeer(const std::string& arguments, std::string& output) {
#ifdef KDGEV_ARAVIS_PEER
  return RunProgram(KDGEV_ARAVIS_PEER, arguments, output);
#else
  (void)arguments;
  output = "built without the aravis peer";
  return -1;
#endif
}

class ThirdPartyConsumer : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef KDGEV_ARAVIS_PEER
    GTEST_SKIP() << "libaravis-dev not found at configure time";
#endif
  }
  void Run(DeviceOptions options) {
    device_.reset();  // first: its port is the new one's
    device_ = std::make_unique<GevDevice>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(error)) << error;
  }
  std::unique_ptr<GevDevice> device_;
};

TEST_F(ThirdPartyConsumer, DiscoversOurDeviceByBroadcast) {
  KDGEV_IN_OWN_NAMESPACE();
  ASSERT_NO_FATAL_FAILURE(Run(TestOptions()));
  std::string output;
  EXPECT_EQ(RunPeer("discover 127.0.0.2", output), 0) << output;
  EXPECT_NE(output.find("KDGEV0001"), std::string::npos) << output;
}

// The program: serves until its time is up, found like the library's device; a bad address
// is a clear error.
TEST_F(ThirdPartyConsumer, FindsTheDeviceProgram) {
  KDGEV_IN_OWN_NAMESPACE();
  std::string device, peer;
  FILE* program =
      popen(KDGEV_DEVICE_PROGRAM " --address 127.0.0.3 --serial PROGRAM1 --seconds 2", "r");
  ASSERT_TRUE(program);
  char line[256] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, program));  // it listens once this is printed
  EXPECT_STREQ(line, "kdga-gev-device: serving on 127.0.0.3:3956\n");
  EXPECT_EQ(RunPeer("discover 127.0.0.3", peer), 0) << peer;
  EXPECT_NE(peer.find("PROGRAM1"), std::string::npos) << peer;
  while (std::fgets(line, sizeof line, program)) device += line;
  EXPECT_EQ(pclose(program), 0) << device;
  EXPECT_EQ(RunProgram(KDGEV_DEVICE_PROGRAM, "--address 300.1.2.3", device), 1);
  EXPECT_NE(device.find("not an IPv4 address: 300.1.2.3"), std::string::npos) << device;
}

TEST_F(ThirdPartyConsumer, TakesPixelExactFramesAcrossTheBlockIdWrap) {
  struct Case {
    std::uint64_t firstBlockId;
    bool extendedIds;
    int width, height, packetSize;
  };
  const Case cases[] = {{1, false, 640, 480, 1500},
                        {65536 - kFrames / 2, false, 320, 240, 9000},
                        {0x100000000ull - kFrames / 2, true, 320, 240, 1500},
                        {1, false, 4, 4, 576}};
  KDGEV_IN_OWN_NAMESPACE();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    DeviceOptions options = TestOptions();
    options.firstBlockId = c.firstBlockId;
    options.extendedIds = c.extendedIds;
    options.frameRate = 200;
    ASSERT_NO_FATAL_FAILURE(Run(options));
    std::string output;
    const std::string arguments = "grab 127.0.0.2 " + std::to_string(kFrames) + " " +
                                  std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                  std::to_string(c.packetSize);
    EXPECT_EQ(RunPeer(arguments, output), 0) << output;
    EXPECT_NE(output.find("vendor KdGev serial KDGEV0001"), std::string::npos) << output;
    EXPECT_GE(device_->Statistics().framesSent, static_cast<std::uint64_t>(kFrames));
  }
}

}  // namespace

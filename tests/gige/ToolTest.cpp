// The kdga tool over KdGevProducer.cti against the fake cameras, in a namespace of its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "FakeCameras.h"
#include "NetworkNamespace.h"

namespace kdgige::test {
namespace {

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun Kdga(const std::string& arguments) {
  ToolRun run;
  const std::string command =
      std::string(KDGA_TOOL) + " --producer " + KDGEV_PRODUCER_PATH + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk;
  while (std::fgets(chunk.data(), chunk.size(), pipe)) run.output += chunk.data();
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(GevTool, ListsAndGrabsFromTheFakeCameras) {
  KDGIGE_REQUIRE_NAMESPACE();
  FakeCameras cameras({"127.0.0.1", "127.0.0.2"});
  ASSERT_TRUE(cameras.Ready());
  const ToolRun list = Kdga("list");
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("interface lo"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("serial  GV01"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("serial  GV02"), std::string::npos) << list.output;

  const ToolRun grab = Kdga("--device GV02 grab -n 5 --set Width=64 --set Height=48 --json");
  EXPECT_EQ(grab.status, 0) << grab.output;
  EXPECT_NE(grab.output.find("\"frames\": 5"), std::string::npos) << grab.output;
  EXPECT_NE(grab.output.find("\"incomplete\": 0"), std::string::npos) << grab.output;
  EXPECT_NE(grab.output.find("\"width\": 64"), std::string::npos) << grab.output;
}

}  // namespace
}  // namespace kdgige::test

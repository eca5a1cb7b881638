// The kdga tool over KdGevProducer.cti against the fake cameras and our own device, in a
// namespace of its own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "DeviceProgram.h"
#include "FakeCameras.h"
#include "NetworkNamespace.h"
#include "PngFile.h"

namespace kdgige::test {
namespace {

namespace fs = std::filesystem;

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

// A fresh folder for one grab's frames, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/kdgige-tool-XXXXXX";
    if (mkdtemp(name)) path_ = name;
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The frames of an every-frame grab by the frame ID in their names (frame-<ID>.png).
std::map<std::uint64_t, std::string> FrameFiles(const std::string& folder) {
  std::map<std::uint64_t, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    unsigned long long id = 0;
    if (std::sscanf(name.c_str(), "frame-%llu.png", &id) == 1) files[id] = entry.path().string();
  }
  return files;
}

// Byte i of the frame with block ID b from our device, as its README documents it.
std::uint8_t OurPixel(std::size_t x, std::size_t y, std::size_t width, std::uint64_t blockId) {
  const std::size_t i = y * width + x;
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(i + blockId % 256) * 2654435761u) >>
                                   24);
}

std::uint8_t TheFakesPixel(std::size_t x, std::size_t y, std::size_t, std::uint64_t blockId) {
  return FakePixel(x, y, blockId);
}

// Pixels of `image` that differ from the device's pattern for frame `frameId`.
template <typename Pixel>
std::size_t WrongPixels(const GreyImage& image, std::uint64_t frameId, Pixel pixel) {
  std::size_t wrong = 0;
  for (std::size_t y = 0; y < image.height; ++y) {
    for (std::size_t x = 0; x < image.width; ++x) {
      wrong += image.pixels[y * image.width + x] != pixel(x, y, image.width, frameId);
    }
  }
  return wrong;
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

// The fake camera and our device side by side, as a user's network has cameras of two makers:
// one listing shows both, and frames saved from each match its pattern to the pixel.
TEST(GevTool, ListsTheFakeAndOurDeviceAndSavesPixelExactFramesFromEach) {
  KDGIGE_REQUIRE_NAMESPACE();
  FakeCameras fake({"127.0.0.1"});
  ASSERT_TRUE(fake.Ready());
  // Ours starts just before the 16-bit block-ID wrap, so the saved frames cross it; slow enough
  // that an instrumented tool on a loaded machine queues a buffer for every frame.
  DeviceProgram ours(KDGEV_DEVICE_PROGRAM,
                     {"--address", "127.0.0.2", "--frame-rate", "20", "--first-block-id", "65533"});
  ASSERT_TRUE(ours.Ready());

  const ToolRun list = Kdga("list");
  EXPECT_EQ(list.status, 0) << list.output;
  for (const char* line : {"serial  GV01", "model   Fake", "serial  KDGEV0001",
                           "model   KdGevDevice", "name    KdGev KdGevDevice (127.0.0.2)"}) {
    EXPECT_NE(list.output.find(line), std::string::npos) << line << " in\n" << list.output;
  }

  struct Case {
    const char* serial;
    std::uint8_t (*pixel)(std::size_t x, std::size_t y, std::size_t width, std::uint64_t id);
    std::vector<std::uint64_t> idsIncluded;  // frame IDs the grab must have saved
  };
  constexpr int kFrames = 5;
  for (const Case& c : {Case{"GV01", TheFakesPixel, {}},
                        Case{"KDGEV0001", OurPixel, {65533, 65534, 65535, 1, 2}}}) {
    SCOPED_TRACE(c.serial);
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const ToolRun grab =
        Kdga(std::string("--device ") + c.serial + " grab -n " + std::to_string(kFrames) +
             " --set Width=64 --set Height=48 --json --out " + folder.Path() + "/");
    EXPECT_EQ(grab.status, 0) << grab.output;
    EXPECT_NE(grab.output.find("\"incomplete\": 0"), std::string::npos) << grab.output;

    const auto files = FrameFiles(folder.Path());
    EXPECT_EQ(files.size(), static_cast<std::size_t>(kFrames)) << grab.output;
    for (const std::uint64_t id : c.idsIncluded) EXPECT_EQ(files.count(id), 1u) << "frame " << id;
    for (const auto& [id, path] : files) {
      const auto image = ReadGreyPng(path);
      ASSERT_TRUE(image) << path;
      EXPECT_EQ(image->width, 64u);
      EXPECT_EQ(image->height, 48u);
      EXPECT_EQ(WrongPixels(*image, id, c.pixel), 0u) << "frame " << id;
    }
  }
}

}  // namespace
}  // namespace kdgige::test

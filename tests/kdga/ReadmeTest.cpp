// The README's commands and programs, run as a reader would from the repository root: its
// files are written into a scratch folder and its shell blocks run there in order, with
// build/release standing for the build tree under test.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliFixture.h"
#include "PngReader.h"

namespace fs = std::filesystem;

namespace {

using kdga_test::Contains;
using kdga_test::TempDir;

struct Block {
  std::string language;
  std::vector<std::string> lines;
};

std::vector<Block> FencedBlocks(const std::string& path) {
  std::ifstream in(path);
  std::vector<Block> blocks;
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (!inside) blocks.push_back({line.substr(3), {}});
      inside = !inside;
    } else if (inside) {
      blocks.back().lines.push_back(line);
    }
  }
  return blocks;
}

// A block that is a file names it in a comment on its first line: "// dir/name" or "# dir/name".
std::optional<std::string> FileName(const Block& block) {
  if (block.lines.empty()) return std::nullopt;
  const std::string& first = block.lines.front();
  for (const char* marker : {"// ", "# "}) {
    if (first.rfind(marker, 0) == 0) {
      std::string name = first.substr(std::char_traits<char>::length(marker));
      if (name.find('/') != std::string::npos && name.find(' ') == std::string::npos) return name;
    }
  }
  return std::nullopt;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The README's files written into a scratch folder laid out as the repository root, and its
// shell blocks joined in order.
struct ReadmeRun {
  std::string script;
  std::size_t files = 0;
  std::size_t shellBlocks = 0;
};

ReadmeRun PrepareReadme(const TempDir& scratch) {
  fs::create_directories(scratch / "build");
  fs::create_directories(scratch / "home");
  fs::create_directory_symlink(KDGA_BUILD_DIR, scratch / "build/release");
  ReadmeRun readme;
  for (const auto& block : FencedBlocks(KDGA_SOURCE_DIR "/README.md")) {
    if (block.language == "sh") {
      readme.script += Joined(block.lines);
      ++readme.shellBlocks;
    } else if (auto name = FileName(block)) {
      fs::create_directories(fs::path(scratch / *name).parent_path());
      std::ofstream(scratch / *name) << Joined(block.lines);
      ++readme.files;
    }
  }
  return readme;
}

TEST(Readme, EveryCommandAndProgramWorks) {
  TempDir scratch;
  ReadmeRun readme = PrepareReadme(scratch);
  EXPECT_EQ(readme.files, 4u) << "acquire.cpp, features.cpp, camera.cpp and CMakeLists.txt";
  EXPECT_GE(readme.shellBlocks, 3u);
  std::ofstream(scratch / "readme.sh") << "set -euo pipefail -x\n" + readme.script;

  // A sanitizer build installs an instrumented library; the host must be built the same way.
  std::map<std::string, std::optional<std::string>> env{{"HOME", scratch / "home"},
                                                        {"GENICAM_GENTL64_PATH", std::nullopt}};
  if (std::string(KDGA_SANITIZE_FLAGS).size() > 0) {
    env["CXXFLAGS"] = KDGA_SANITIZE_FLAGS;
    env["LDFLAGS"] = KDGA_SANITIZE_FLAGS;
  }
  auto run = kdga_test::RunProgram("/bin/bash", {scratch / "readme.sh"}, env, scratch.Path(), 900);
  ASSERT_EQ(run.exitCode, 0) << "stdout:\n" << run.out << "\nstderr:\n" << run.err;

  EXPECT_TRUE(Contains(run.out, ": 640 x 480, 307200 bytes\n")) << run.out;  // acquire
  EXPECT_TRUE(Contains(run.out, "Width 320 (")) << run.out;                  // features
  EXPECT_TRUE(Contains(run.out, "log: ")) << "the refused write's line";
  EXPECT_TRUE(Contains(run.out, "SimDev1 SN-SimDev1 on ")) << run.out;  // camera
  EXPECT_TRUE(Contains(run.out, "frame 10: 307200 bytes\n")) << run.out;
  EXPECT_EQ(kdga_test::ReadPng(scratch / "frame.png").width, 640u);
  std::size_t frames = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch / "frames")) ++frames;
  EXPECT_EQ(frames, 5u);
  EXPECT_TRUE(Contains(run.out, scratch / "home/.local/lib/KdGenericDeviceAccess/")) << run.out;
  EXPECT_TRUE(Contains(run.err, " - Could not load the system dll 'cameras/Missing.cti'."))
      << "the --log example shows a library line:\n"
      << run.err;
}

// A reader runs the README in the repository root: whatever it leaves there must be ignored.
TEST(Readme, WhatItLeavesInTheRepositoryIsIgnoredByGit) {
  TempDir scratch;
  ReadmeRun readme = PrepareReadme(scratch);
  // Only the files and commands matter here, not another install and build.
  std::string quick = "set -euo pipefail\n";
  std::istringstream lines(readme.script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("cmake", 0) == 0 || line.rfind("myhost/build/", 0) == 0 ||
        line.find(".local/bin/kdga") != std::string::npos) {
      continue;
    }
    quick += line + "\n";
  }
  std::ofstream(scratch / "readme.sh") << quick;
  auto run = kdga_test::RunProgram(
      "/bin/bash", {scratch / "readme.sh"},
      {{"HOME", scratch / "home"}, {"GENICAM_GENTL64_PATH", std::nullopt}}, scratch.Path(), 300);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const auto& entry : fs::directory_iterator(scratch.Path())) {
    std::string name = entry.path().filename().string();
    if (name == "readme.sh" || name == "home") continue;  // the test's own
    if (entry.is_directory()) name += "/";
    auto ignored = kdga_test::RunProgram(
        "/usr/bin/git", {"-C", KDGA_SOURCE_DIR, "check-ignore", "-q", "--no-index", name});
    EXPECT_EQ(ignored.exitCode, 0) << name << " would be an untracked file in the repository";
  }
}

}  // namespace

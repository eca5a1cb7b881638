// kdga save, load and grab --load: settings carried from one run of the tool to the next.
#include <fstream>
#include <sstream>

#include "CliFixture.h"

namespace {

using kdga_test::Contains;
using kdga_test::ExpectRun;
using kdga_test::TempDir;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Editing the saved text before the second run tells a loaded width of 320 from the 640 the camera
// had when it was saved.
TEST(Settings, SavedSettingsShapeTheNextGrab) {
  TempDir dir;
  const std::string file = dir / "camera.txt";
  auto saved = ExpectRun({"save", file}, 0);
  EXPECT_TRUE(Contains(saved.out, "saved ")) << saved.out;
  std::string text = Read(file);
  ASSERT_TRUE(Contains(text, "Width\t640\n")) << text;
  // The assertion above matters: had the line not been found, replace would throw at npos. The
  // count of 10 covers the whole line: 5 letters, a tab, 3 digits and the newline.
  text.replace(text.find("Width\t640\n"), 10, "Width\t320\n");
  std::ofstream(file) << text;
  auto grab = ExpectRun({"grab", "-n", "1", "--load", file}, 0);
  EXPECT_TRUE(Contains(grab.out, " 0 not applied\n")) << grab.out;
  EXPECT_TRUE(Contains(grab.out, "  width              320\n")) << grab.out;
}

TEST(Settings, LinesNotAppliedAreListedAndFailTheRun) {
  TempDir dir;
  const std::string file = dir / "bad.txt";
  std::ofstream(file) << "Width\t320\nNoSuchFeature\t1\nHeight\t99999\n";
  auto run = ExpectRun({"load", file}, 1);
  EXPECT_TRUE(Contains(run.out, "unknown: line 2: NoSuchFeature")) << run.out;
  EXPECT_TRUE(Contains(run.out, "refused: line 3: Height")) << run.out;
  EXPECT_TRUE(Contains(run.out, "applied 1 settings, 2 not applied\n")) << run.out;
  EXPECT_TRUE(Contains(run.err, "2 settings of '" + file + "' not applied")) << run.err;
  ExpectRun({"grab", "-n", "1", "--load", file}, 1);
}

TEST(Settings, FilesThatAreNoSettingsAreRefusedWithTheReason) {
  TempDir dir;
  std::ofstream(dir / "empty.txt").close();
  const std::pair<std::string, std::string> files[] = {
      {dir / "none.txt", "No such file or directory"},
      {dir.Path(), "Is a directory"},
      {"/dev/zero", "it is not a regular file"},
      {dir / "empty.txt", "it is empty"},
  };
  // Each message must name the path and the cause; the wording between "cannot" and the path is
  // left open.
  for (const auto& [file, reason] : files) {
    auto run = ExpectRun({"load", file}, 1);
    EXPECT_TRUE(Contains(run.err, "kdga: could not load settings: cannot ")) << run.err;
    EXPECT_TRUE(Contains(run.err, "'" + file + "': " + reason)) << run.err;
    EXPECT_FALSE(Contains(run.err, "--log")) << "the reason is there already: " << run.err;
  }
}

TEST(Settings, SaveReplacesAFileOnlyWhenToldAndNeverLosesIt) {
  TempDir dir;
  const std::string file = dir / "camera.txt";
  ExpectRun({"save", file}, 0);
  const std::string saved = Read(file);
  auto again = ExpectRun({"save", file}, 1);
  EXPECT_TRUE(Contains(again.err, "'" + file + "' exists; use --overwrite to replace it"))
      << again.err;
  // A write that fails (here past a file-size limit of 0) leaves the old file as it was. The
  // thread sanitizer's runtime does not survive that limit itself, before main.
#if !defined(__SANITIZE_THREAD__)
  auto limited = kdga_test::RunProgram(
      "/bin/sh", {"-c", "ulimit -f 0 && exec \"$0\" save --overwrite \"$1\"", KDGA_BINARY, file},
      {{"GENICAM_GENTL64_PATH", std::nullopt}});
  // exec puts the tool in the shell's place, limit included. Exit code 1 with the EFBIG text means
  // it outlived SIGXFSZ, whose default action ends a process, and reported the failed write.
  EXPECT_EQ(limited.exitCode, 1) << limited.err;
  EXPECT_TRUE(Contains(limited.err, "File too large")) << limited.err;
  EXPECT_EQ(Read(file), saved);
#endif
  ExpectRun({"save", "--overwrite", file}, 0);
  ExpectRun({"load", file}, 0);
  // What an interrupted save would have left: refused, nothing applied.
  std::ofstream(file) << saved.substr(0, saved.size() / 2);
  // The first half of the text still begins as a proper save does, so the load has to notice the
  // missing end.
  auto cut = ExpectRun({"load", file}, 1);
  EXPECT_TRUE(Contains(cut.err, "cut short")) << cut.err;
}

}  // namespace

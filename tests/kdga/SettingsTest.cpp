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

TEST(Settings, SavedSettingsShapeTheNextGrab) {
  TempDir dir;
  const std::string file = dir / "camera.txt";
  auto saved = ExpectRun({"save", file}, 0);
  EXPECT_TRUE(Contains(saved.out, "saved ")) << saved.out;
  std::string text = Read(file);
  ASSERT_TRUE(Contains(text, "Width\t640\n")) << text;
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
  auto missing = ExpectRun({"load", dir / "none.txt"}, 1);
  EXPECT_TRUE(Contains(missing.err, "could not load settings from")) << missing.err;
}

}  // namespace

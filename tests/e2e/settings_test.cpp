// Settings saved from the simulated camera's features and loaded back: every selected value
// survives, the file is in selector order, and a bad file or path is reported.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "HostTest.h"

namespace {

using namespace std::literals;
using kdga_test::HostTest;
using Kind = kdga_test::kdga::CSettingsIssue::Kind;

// Settings are written to a text file, the camera is changed, and loading the file has to bring
// the saved state back or say why not. Helpers read and write the file directly, so tests can
// check its exact text or hand in a damaged one. Features behind a selector are reached through
// small helpers that set the selector first, which means that even looking at such a value moves
// the selection. Per-line problems are expected as issues of a load that is done, whole-file
// problems as a failure with a logged line.
class Settings : public HostTest {
 protected:
  void TearDown() override {
    std::remove(path_.c_str());
    HostTest::TearDown();
  }
  // A file that cannot be opened gives an empty text, not an error.
  std::string Text() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // the next call reads it. Earlier content is replaced, and NUL bytes inside the string are
  // written like any others.
  void Write(const std::string& text) const { std::ofstream(path_) << text; }
  kdga_test::kdga::CFeatureMap& Map() const { return *tree_.device->RemoteFeatureMap(); }
  // The selector has to be written first, because EventNotification refers to whichever event is
  // selected. The selector stays on this event afterwards.
  void Notify(const char* event, const char* value) {
    EXPECT_TRUE(Remote("EventSelector").SetEnumerationValue(event));
    EXPECT_TRUE(Remote("EventNotification").SetEnumerationValue(value));
  }
  std::string Notification(const char* event) {
    EXPECT_TRUE(Remote("EventSelector").SetEnumerationValue(event));
    return Remote("EventNotification").GetEnumerationValue().value_or("?");
  }

  // The process id keeps test processes running at the same time from sharing a file.
  std::string path_ = "/tmp/kdga_settings_" + std::to_string(::getpid()) + ".txt";
};

TEST_F(Settings, RoundTripKeepsEverySelectedValue) {
  OpenTree();
  EXPECT_TRUE(Remote("Width").SetIntegerValue(320));
  EXPECT_TRUE(Remote("Gain").SetFloatValue(6.5));
  Notify("FrameStart", "On");
  Notify("ExposureEnd", "On");
  // The last call decides the selection that is saved, here AcquisitionStart.
  Notify("AcquisitionStart", "Off");
  auto saved = Map().SaveSettings(path_);
  ASSERT_TRUE(saved.done);
  EXPECT_TRUE(saved.issues.empty());
  const std::string text = Text();
  // Each entry of the selector is followed by the value it selects, so reading from top to bottom
  // writes the pairs in a working order.
  EXPECT_NE(text.find("EventSelector\tFrameStart\nEventNotification\tOn\n"), std::string::npos)
      << text;
  // AcquisitionEnd was never touched, yet it is saved too: the file holds all events, not only
  // changed ones.
  EXPECT_NE(text.find("EventSelector\tAcquisitionEnd\nEventNotification\tOff\n"),
            std::string::npos);
  EXPECT_NE(text.find("Width\t320\n"), std::string::npos);

  // Everything saved is now set to something else, so the values below can only come from the
  // file.
  EXPECT_TRUE(Remote("Width").SetIntegerValue(640));
  EXPECT_TRUE(Remote("Gain").SetFloatValue(0));
  Notify("FrameStart", "Off");
  Notify("ExposureEnd", "Off");
  Notify("AcquisitionStart", "On");
  auto loaded = Map().LoadSettings(path_);
  ASSERT_TRUE(loaded.done);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(loaded.issues.empty()) << loaded.issues.front().message;
  EXPECT_EQ(loaded.written, saved.written);
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 320);
  EXPECT_DOUBLE_EQ(Remote("Gain").GetFloatValue(), 6.5);
  // Checked before the calls to Notification, which move the selector themselves.
  EXPECT_EQ(Remote("EventSelector").GetEnumerationValue(), "AcquisitionStart")
      << "the selection is the one saved";
  EXPECT_EQ(Notification("FrameStart"), "On");
  EXPECT_EQ(Notification("ExposureEnd"), "On");
  EXPECT_EQ(Notification("AcquisitionStart"), "Off");
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(Settings, BadLinesAreReportedByLineAndTheRestApplied) {
  OpenTree();
  // The bytes of the two control-byte lines: 48 65 69 67 68 74 09 31 30 00 30 0a, and a NUL
  // inside the name. Neither may be cut at the NUL and applied.
  const std::string nulInValue =
      "Height\t10\0"
      "0\n"s;
  // The s suffix keeps the bytes after the NUL, which a plain literal would lose on conversion.
  // The value above is split into two literals because "\00" would be read as one octal escape.
  const std::string nulInName = "Height\0junk\t100\n"s;
  Write("\xEF\xBB\xBFWidth\t256\nNoSuchFeature\t1\nPixelFormat\tNoSuchFormat\nHeight 100\n" +
        nulInValue + nulInName + "Width\t320.7\nHeight\t1e3\nOffsetX\t8");
  auto result = Map().LoadSettings(path_);
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.written, 2u) << "the last line needs no line end";
  const std::pair<Kind, std::size_t> expected[] = {
      {Kind::UNKNOWN, 2},   {Kind::BAD_VALUE, 3}, {Kind::TRUNCATED, 4}, {Kind::BAD_VALUE, 5},
      {Kind::BAD_VALUE, 6}, {Kind::BAD_VALUE, 7}, {Kind::BAD_VALUE, 8}};
  // Asserted before the loop indexes both lists in step.
  ASSERT_EQ(result.issues.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(result.issues[i].kind, expected[i].first) << i;
    EXPECT_EQ(result.issues[i].line, expected[i].second) << i;
  }
  EXPECT_EQ(result.issues[3].message, "holds the control byte 0x00 at column 10");
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 256) << "the byte-order mark is skipped";
  // Four lines name Height and all are refused, so the starting value stays. Taking 10 from the
  // line with the NUL would show here.
  EXPECT_EQ(Remote("Height").GetIntegerValue(), 480);
  EXPECT_EQ(Remote("OffsetX").GetIntegerValue(), 8);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(Settings, FilesThatCannotBeReadAreOneCaughtFailureWithTheReason) {
  OpenTree();
  // Creates the file empty for the last row; the size test further down extends the same file.
  Write("");
  const std::pair<std::string, const char*> files[] = {
      {"/nonexistent/settings.txt", "No such file or directory"},
      {"/tmp", "Is a directory"},
      {"/dev/zero", "it is not a regular file"},
      {path_, "it is empty"},
  };
  for (const auto& [file, reason] : files) {
    log_->Clear();
    auto result = Map().LoadSettings(file);
    EXPECT_FALSE(result.done) << file;
    EXPECT_EQ(result.written, 0u);
    EXPECT_NE(result.failure.find("'" + file + "': " + reason), std::string::npos)
        << result.failure;
    ASSERT_EQ(Bodies().size(), 1u) << file;
    EXPECT_NE(Bodies()[0].find("CFeatureMap LoadSettings"), std::string::npos) << Bodies()[0];
    EXPECT_NE(Bodies()[0].find(reason), std::string::npos) << Bodies()[0];
  }
  // Too large: refused by its size before anything is read.
  ASSERT_EQ(::truncate(path_.c_str(), 17 * 1024 * 1024), 0);
  auto large = Map().LoadSettings(path_);
  EXPECT_FALSE(large.done);
  EXPECT_NE(large.failure.find("over the limit of 16 MiB"), std::string::npos) << large.failure;
}

TEST_F(Settings, AFileCutShortIsRefusedWithNothingApplied) {
  OpenTree();
  EXPECT_TRUE(Remote("Width").SetIntegerValue(320));
  ASSERT_TRUE(Map().SaveSettings(path_).done);
  std::string text = Text();
  // The end line is 18 bytes with its line feed, and it has to be the last thing in the file.
  // Exactly those bytes are cut off below, so every settings line stays complete.
  EXPECT_EQ(text.rfind("# end of settings\n"), text.size() - 18) << text;
  Write(text.substr(0, text.size() - 18));
  // The file still says 320, so a width that stays at 640 proves that no line was applied before
  // the refusal.
  EXPECT_TRUE(Remote("Width").SetIntegerValue(640));
  log_->Clear();
  auto result = Map().LoadSettings(path_);
  EXPECT_FALSE(result.done);
  EXPECT_NE(result.failure.find("cut short"), std::string::npos) << result.failure;
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 640);
  EXPECT_EQ(Bodies().size(), 1u);
}

TEST_F(Settings, AFailedSaveLeavesTheOldFileWhole) {
  OpenTree();
  Write("Width\t320\n");
  // Writes past one byte fail (EFBIG, the signal ignored) as under a full disk or ulimit -f.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error
  // that SaveSettings can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without privileges.
  tiny.rlim_cur = 1;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  auto result = Map().SaveSettings(path_);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and signal handling are both back before the first check, so output from GoogleTest to a
  // file is not cut off.
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(result.done);
  EXPECT_NE(result.failure.find("File too large"), std::string::npos) << result.failure;
  EXPECT_EQ(Text(), "Width\t320\n");
  // No temporary file is left beside it.
  const std::string folder = "/tmp";
  // The name searched for starts with a dot, so the settings file itself, which has none, does not
  // match.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".kdga_settings_" + std::to_string(::getpid())),
              std::string::npos)
        << entry.path();
  }
}

TEST_F(Settings, SaveReplacesTheFileAndKeepsItsPermissions) {
  OpenTree();
  Write("old\n");
  // Set to an unusual mode so that keeping it cannot be mistaken for a newly created file's
  // default.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  ASSERT_TRUE(Map().SaveSettings(path_).done);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Text().rfind("# settings file, format 1\n", 0), 0u);
  auto dir = Map().SaveSettings("/tmp");
  EXPECT_FALSE(dir.done);
  EXPECT_NE(dir.failure.find("Is a directory"), std::string::npos) << dir.failure;
}

// Range is enabled before Intensity is disabled, and the reverse change also enables first, so one
// of the two components stays on throughout.
TEST_F(Settings, AMultiPartSetUpRoundTrips) {
  OpenTree();
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Range"));
  EXPECT_TRUE(Remote("ComponentEnable").SetBooleanValue(true));
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Intensity"));
  EXPECT_TRUE(Remote("ComponentEnable").SetBooleanValue(false));
  // Taken with only the saved set-up active, and compared after loading as a sum over what is
  // enabled.
  const std::int64_t payload = Remote("PayloadSize").GetIntegerValue();
  ASSERT_TRUE(Map().SaveSettings(path_).done);
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Intensity"));
  EXPECT_TRUE(Remote("ComponentEnable").SetBooleanValue(true));
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Range"));
  EXPECT_TRUE(Remote("ComponentEnable").SetBooleanValue(false));
  auto loaded = Map().LoadSettings(path_);
  ASSERT_TRUE(loaded.done);
  EXPECT_TRUE(loaded.issues.empty())
      << loaded.issues.front().name << ": " << loaded.issues.front().message;
  EXPECT_EQ(Remote("PayloadSize").GetIntegerValue(), payload);
  // The selector is set before each read, because ComponentEnable answers for the selected
  // component only.
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Range"));
  EXPECT_TRUE(Remote("ComponentEnable").GetBooleanValue());
  EXPECT_TRUE(Remote("ComponentSelector").SetEnumerationValue("Intensity"));
  EXPECT_FALSE(Remote("ComponentEnable").GetBooleanValue());
}

}  // namespace

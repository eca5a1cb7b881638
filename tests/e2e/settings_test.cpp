// Settings saved from the simulated camera's features and loaded back: every selected value
// survives, the file is in selector order, and a bad file or path is reported.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "HostTest.h"

namespace {

using kdga_test::HostTest;
using Kind = kdga_test::kdga::CSettingsIssue::Kind;

class Settings : public HostTest {
 protected:
  void TearDown() override {
    std::remove(path_.c_str());
    HostTest::TearDown();
  }
  std::string Text() const {
    std::ifstream in(path_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& text) const { std::ofstream(path_) << text; }
  kdga_test::kdga::CFeatureMap& Map() const { return *tree_.device->RemoteFeatureMap(); }
  void Notify(const char* event, const char* value) {
    EXPECT_TRUE(Remote("EventSelector").SetEnumerationValue(event));
    EXPECT_TRUE(Remote("EventNotification").SetEnumerationValue(value));
  }
  std::string Notification(const char* event) {
    EXPECT_TRUE(Remote("EventSelector").SetEnumerationValue(event));
    return Remote("EventNotification").GetEnumerationValue().value_or("?");
  }

  std::string path_ = "/tmp/kdga_settings_" + std::to_string(::getpid()) + ".txt";
};

TEST_F(Settings, RoundTripKeepsEverySelectedValue) {
  OpenTree();
  EXPECT_TRUE(Remote("Width").SetIntegerValue(320));
  EXPECT_TRUE(Remote("Gain").SetFloatValue(6.5));
  Notify("FrameStart", "On");
  Notify("ExposureEnd", "On");
  Notify("AcquisitionStart", "Off");
  auto saved = Map().SaveSettings(path_);
  ASSERT_TRUE(saved.done);
  EXPECT_TRUE(saved.issues.empty());
  const std::string text = Text();
  EXPECT_NE(text.find("EventSelector\tFrameStart\nEventNotification\tOn\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("EventSelector\tAcquisitionEnd\nEventNotification\tOff\n"),
            std::string::npos);
  EXPECT_NE(text.find("Width\t320\n"), std::string::npos);

  EXPECT_TRUE(Remote("Width").SetIntegerValue(640));
  EXPECT_TRUE(Remote("Gain").SetFloatValue(0));
  Notify("FrameStart", "Off");
  Notify("ExposureEnd", "Off");
  Notify("AcquisitionStart", "On");
  auto loaded = Map().LoadSettings(path_);
  ASSERT_TRUE(loaded.done);
  EXPECT_TRUE(loaded.issues.empty()) << loaded.issues.front().message;
  EXPECT_EQ(loaded.written, saved.written);
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 320);
  EXPECT_DOUBLE_EQ(Remote("Gain").GetFloatValue(), 6.5);
  EXPECT_EQ(Remote("EventSelector").GetEnumerationValue(), "AcquisitionStart")
      << "the selection is the one saved";
  EXPECT_EQ(Notification("FrameStart"), "On");
  EXPECT_EQ(Notification("ExposureEnd"), "On");
  EXPECT_EQ(Notification("AcquisitionStart"), "Off");
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(Settings, BadLinesAreReportedByLineAndTheRestApplied) {
  OpenTree();
  Write("Width\t256\nNoSuchFeature\t1\nPixelFormat\tNoSuchFormat\nHeight 100\nOffsetX\t8");
  auto result = Map().LoadSettings(path_);
  ASSERT_TRUE(result.done);
  EXPECT_EQ(result.written, 1u);
  ASSERT_EQ(result.issues.size(), 4u);
  const std::pair<Kind, std::size_t> expected[] = {
      {Kind::UNKNOWN, 2}, {Kind::BAD_VALUE, 3}, {Kind::TRUNCATED, 4}, {Kind::TRUNCATED, 5}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(result.issues[i].kind, expected[i].first) << i;
    EXPECT_EQ(result.issues[i].line, expected[i].second) << i;
  }
  EXPECT_EQ(Remote("Width").GetIntegerValue(), 256);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(Settings, FileThatCannotBeOpenedIsOneCaughtFailure) {
  OpenTree();
  auto result = Map().LoadSettings("/nonexistent/settings.txt");
  EXPECT_FALSE(result.done);
  EXPECT_EQ(result.written, 0u);
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_NE(Bodies()[0].find("CFeatureMap LoadSettings"), std::string::npos) << Bodies()[0];
}

}  // namespace

// Settings saved as name<TAB>value lines and loaded back: selectors walked, lines that need
// another value first retried, malformed lines reported by line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "GenApi/Persistence.h"
#include "support/Fixture.h"

using namespace GenApi;
using namespace std::literals;
using Loaded = genapi_test::FixtureMap;

namespace {

SettingsReport Load(Loaded& map, const std::string& text) {
  std::istringstream in(text);
  return LoadSettings(*map.map._GetNodeMap(), in);
}

std::string Describe(const SettingsReport& report) {
  std::string text;
  for (const SettingIssue& issue : report.issues)
    text += std::to_string(issue.line) + " " + issue.name + ": " + issue.message + "\n";
  return text;
}

TEST(Settings, RoundTripWalksSelectors) {
  Loaded source("settings.xml", {});
  CEnumerationPtr selector = source.Node("GainSelector");
  CIntegerPtr gain = source.Node("Gain");
  selector->FromString("Red");
  gain->SetValue(10);
  selector->FromString("Blue");
  gain->SetValue(20);
  CIntegerPtr(source.Node("Limit"))->SetValue(500);
  CIntegerPtr(source.Node("Width"))->SetValue(400);
  CBooleanPtr(source.Node("Unlocked"))->SetValue(true);
  CFloatPtr(source.Node("Exposure"))->SetValue(42.5);
  CStringPtr(source.Node("UserName"))->SetValue("a\tb\\c\nd");

  std::ostringstream out;
  SettingsReport saved = SaveSettings(*source.map._GetNodeMap(), out);
  EXPECT_TRUE(saved.Complete()) << Describe(saved);
  EXPECT_EQ(out.str(),
            "# settings file, format 1\n"
            "GainSelector\tRed\nGain\t10\nGainSelector\tBlue\nGain\t20\nGainSelector\tBlue\n"
            "Limit\t500\nWidth\t400\nUnlocked\ttrue\nExposure\t42.5\nUserName\ta\\tb\\\\c\\nd\n"
            "# end of settings\n");
  EXPECT_EQ(saved.written, 10u);
  EXPECT_EQ(std::string(selector->ToString()), "Blue") << "the selection is restored";

  Loaded target("settings.xml", {});
  SettingsReport loaded = Load(target, out.str());
  EXPECT_TRUE(loaded.Complete()) << Describe(loaded);
  EXPECT_EQ(loaded.written, 10u);
  CEnumerationPtr targetSelector = target.Node("GainSelector");
  EXPECT_EQ(std::string(targetSelector->ToString()), "Blue");
  EXPECT_EQ(CIntegerPtr(target.Node("Gain"))->GetValue(), 20);
  targetSelector->FromString("Red");
  EXPECT_EQ(CIntegerPtr(target.Node("Gain"))->GetValue(), 10);
  EXPECT_EQ(CIntegerPtr(target.Node("Width"))->GetValue(), 400);
  EXPECT_DOUBLE_EQ(CFloatPtr(target.Node("Exposure"))->GetValue(), 42.5);
  EXPECT_EQ(std::string(CStringPtr(target.Node("UserName"))->GetValue()), "a\tb\\c\nd");
}

TEST(Settings, LinesNeedingAnotherValueFirstAreRetried) {
  // Width is bounded by Limit (0 at first) and Exposure is locked until Unlocked is set,
  // both written after them.
  Loaded map("settings.xml", {});
  SettingsReport report = Load(map, "Width\t400\nExposure\t42.5\nLimit\t500\nUnlocked\ttrue\n");
  EXPECT_TRUE(report.Complete()) << Describe(report);
  EXPECT_EQ(report.written, 4u);
  EXPECT_EQ(CIntegerPtr(map.Node("Width"))->GetValue(), 400);
  EXPECT_DOUBLE_EQ(CFloatPtr(map.Node("Exposure"))->GetValue(), 42.5);
}

struct BadFile {
  const char* label;
  std::string_view text;  // may hold NUL bytes
  ESettingIssue kind;
  std::size_t line;
  const char* name;
};

void PrintTo(const BadFile& row, std::ostream* os) {
  *os << row.label;
}

const BadFile kBadFiles[] = {
    {"UnknownName", "Limit\t5\nNope\t1\n", ESettingIssue::Unknown, 2, "Nope"},
    {"PortIsNoSetting", "Limit\t5\nDevice\t1\n", ESettingIssue::Unknown, 2, "Device"},
    {"NoTab", "Limit\t5\nGain 10\n", ESettingIssue::Truncated, 2, "Gain 10"},
    {"NotANumber", "Limit\t5\nWidth\tabc\n", ESettingIssue::BadValue, 2, "Width"},
    // Integers as SaveSettings writes them: nothing rounded, nothing read past.
    {"Fraction", "Limit\t5\nWidth\t3.7\n", ESettingIssue::BadValue, 2, "Width"},
    {"Exponent", "Limit\t5\nWidth\t1e3\n", ESettingIssue::BadValue, 2, "Width"},
    {"SpaceAround", "Limit\t5\nWidth\t 4\n", ESettingIssue::BadValue, 2, "Width"},
    {"FloatNotFinite", "Limit\t5\nExposure\tinf\n", ESettingIssue::BadValue, 2, "Exposure"},
    // Bytes that no saved line holds: the line is refused whole, never cut at them.
    {"NulInValue", "Limit\t5\nWidth\t1\0\x30\n"sv, ESettingIssue::BadValue, 2, "Width"},
    {"NulInName", "Limit\t5\nWidth\0junk\t4\n"sv, ESettingIssue::BadValue, 2, "Width"},
    {"ControlByte", "Limit\t5\nUserName\ta\x1b[2Jb\n", ESettingIssue::BadValue, 2, "UserName"},
    {"CarriageReturnInside", "Limit\t5\nWidth\t4\r4\n", ESettingIssue::BadValue, 2, "Width"},
    {"NotUtf8", "Limit\t5\nUserName\tcam\xE9\n", ESettingIssue::BadValue, 2, "UserName"},
    {"OverlongUtf8", "Limit\t5\nUserName\t\xC0\xAF\n", ESettingIssue::BadValue, 2, "UserName"},
    {"NotAnEntry", "Limit\t5\nGainSelector\tGreen\n", ESettingIssue::BadValue, 2, "GainSelector"},
    {"BadEscape", "Limit\t5\nUserName\tx\\q\n", ESettingIssue::BadValue, 2, "UserName"},
    {"OutOfRangeForGood", "Limit\t5\nGain\t300\n", ESettingIssue::Refused, 2, "Gain"},
    {"NeverWritable", "Limit\t5\nReadOnlySaved\t1\n", ESettingIssue::Refused, 2, "ReadOnlySaved"},
};

class BadSettings : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSettings, ReportTheLineAndApplyTheRest) {
  const BadFile& row = GetParam();
  Loaded map("settings.xml", {});
  SettingsReport report = Load(map, "# saved settings\n\n" + std::string(row.text));
  ASSERT_EQ(report.issues.size(), 1u) << Describe(report);
  const SettingIssue& issue = report.issues[0];
  EXPECT_EQ(issue.kind, row.kind) << issue.message;
  EXPECT_EQ(issue.line, row.line + 2);
  EXPECT_EQ(issue.name, row.name);
  EXPECT_FALSE(issue.message.empty());
  EXPECT_EQ(report.written, 1u);
  EXPECT_EQ(CIntegerPtr(map.Node("Limit"))->GetValue(), 5) << "the good line is applied";
}

INSTANTIATE_TEST_SUITE_P(Table, BadSettings, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Settings, ValuesOfASelectionThatCannotBeSetWait) {
  // The selector line is bad, so the gain after it must not land in another selection.
  Loaded map("settings.xml", {});
  SettingsReport report = Load(map, "GainSelector\tRed\nGainSelector\tGreen\nGain\t7\n");
  ASSERT_EQ(report.issues.size(), 2u) << Describe(report);
  EXPECT_EQ(report.issues[1].kind, ESettingIssue::Refused);
  EXPECT_NE(report.issues[1].message.find("GainSelector"), std::string::npos);
  EXPECT_EQ(CIntegerPtr(map.Node("Gain"))->GetValue(), 0);
}

}  // namespace

namespace {

// How a file shows it is whole: what SaveSettings writes around the lines, or (for a file
// written before that, or by hand) at least one setting.
struct WholeFile {
  const char* label;
  const char* text;
  bool refused;
};

void PrintTo(const WholeFile& row, std::ostream* os) {
  *os << row.label;
}

const WholeFile kWholeFiles[] = {
    {"Saved", "# settings file, format 1\nLimit\t5\n# end of settings\n", false},
    {"SavedWithoutSettings", "# settings file, format 1\n# end of settings\n", false},
    {"OlderFile", "Limit\t5\n", false},
    {"LastLineWithoutEnd", "# comment\nLimit\t5", false},
    {"ByteOrderMark", "\xEF\xBB\xBF# settings file, format 1\r\nLimit\t5\r\n# end of settings",
     false},
    {"Empty", "", true},
    {"OnlyComments", "# a comment\n\n", true},
    {"CutShort", "# settings file, format 1\nLimit\t5\n", true},
    {"CutInsideTheEndLine", "# settings file, format 1\nLimit\t5\n# end of sett", true},
    {"GoesOnAfterTheEnd", "# settings file, format 1\n# end of settings\nLimit\t5\n", true},
};

class WholeSettings : public ::testing::TestWithParam<WholeFile> {};

TEST_P(WholeSettings, AFileNotWholeIsRefusedWithNothingApplied) {
  const WholeFile& row = GetParam();
  Loaded map("settings.xml", {});
  if (row.refused) {
    EXPECT_THROW(Load(map, row.text), GenICam::RuntimeException);
    EXPECT_EQ(CIntegerPtr(map.Node("Limit"))->GetValue(), 0);
    return;
  }
  SettingsReport report = Load(map, row.text);
  EXPECT_TRUE(report.Complete()) << Describe(report);
  if (std::string(row.text).find("Limit") != std::string::npos) {
    EXPECT_EQ(CIntegerPtr(map.Node("Limit"))->GetValue(), 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeSettings, ::testing::ValuesIn(kWholeFiles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Settings, NumbersAsSavedLoadBackAndOverflowIsReportedAsWritten) {
  Loaded map("settings.xml", {});
  SettingsReport report = Load(map,
                               "Limit\t0x1F4\nWidth\t+400\nUnlocked\ttrue\nExposure\t4.25e1\n"
                               "Gain\t99999999999999999999\n");
  ASSERT_EQ(report.issues.size(), 1u) << Describe(report);
  EXPECT_EQ(report.issues[0].name, "Gain");
  EXPECT_NE(report.issues[0].message.find("'99999999999999999999' is out of the 64-bit"),
            std::string::npos)
      << report.issues[0].message;
  EXPECT_EQ(CIntegerPtr(map.Node("Limit"))->GetValue(), 500);
  EXPECT_EQ(CIntegerPtr(map.Node("Width"))->GetValue(), 400);
  EXPECT_DOUBLE_EQ(CFloatPtr(map.Node("Exposure"))->GetValue(), 42.5);
}

TEST(Settings, OverlongLineIsRefusedWithTheLimit) {
  Loaded map("settings.xml", {});
  SettingsReport report =
      Load(map, "Limit\t5\nUserName\t" + std::string(kMaxSettingsLineBytes, 'x') + "\n");
  ASSERT_EQ(report.issues.size(), 1u) << Describe(report);
  EXPECT_EQ(report.issues[0].line, 2u);
  EXPECT_NE(report.issues[0].message.find(std::to_string(kMaxSettingsLineBytes)), std::string::npos)
      << report.issues[0].message;
}

}  // namespace

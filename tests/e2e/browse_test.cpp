// Browsing the camera's remote map as a host does: kinds, access, values, ranges, units and
// enumeration entries as the camera's description gives them, and the category tree walked
// upwards through the parents.
#include <algorithm>
#include <limits>

#include "HostTest.h"

namespace {

using kdga_test::HostTest;
using kdga_test::kdga::CFeatureTypeInfo;

// Tables of literal expectations are compared with what a host reads through the remote map of a
// freshly opened camera. Set-up opens the module tree and empties the log, the tests look features
// up by name with Remote and read them, and tear-down requires the log to be still empty. The
// expected numbers hold for 640 by 480 pixels in Mono8 at zero offset, so a geometry write ahead
// of the reads would upset them. The selector test does write, and it leaves the selection where
// it found it.
class Browse : public HostTest {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs. The log is emptied last
  // so that lines written while opening do not count against the test.
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(OpenTree().device);
    log_->Clear();
  }
  void TearDown() override {
    // Checked before the base class tears down, so that only lines written since the Clear in
    // SetUp count. A read that returns the expected value but logs a failure on the way still
    // fails its test.
    EXPECT_EQ(Bodies(), kdga_test::Lines{}) << "browsing writes no line";
    HostTest::TearDown();
  }
};

// An enumeration entry is looked up like any other feature, under its node name: EnumEntry_, the
// enumeration, then the entry.
TEST_F(Browse, KindAndAccessOfTheStandardFeatures) {
  struct Row {
    const char* name;
    CFeatureTypeInfo kind;
    const char* access;
    std::int32_t visibility;  // Beginner 0, Expert 1, Guru 2, Invisible 3
  } rows[] = {
      {"DeviceVendorName", CFeatureTypeInfo::STRING, "RO", 0},
      {"DeviceModelName", CFeatureTypeInfo::STRING, "RO", 0},
      {"DeviceSerialNumber", CFeatureTypeInfo::STRING, "RO", 1},
      {"DeviceUserID", CFeatureTypeInfo::STRING, "RW", 0},
      {"DeviceTemperature", CFeatureTypeInfo::FLOAT, "RO", 1},
      {"WidthMax", CFeatureTypeInfo::INTEGER, "RO", 1},
      {"HeightMax", CFeatureTypeInfo::INTEGER, "RO", 1},
      {"Width", CFeatureTypeInfo::INTEGER, "RW", 0},
      {"Height", CFeatureTypeInfo::INTEGER, "RW", 0},
      {"OffsetX", CFeatureTypeInfo::INTEGER, "RW", 0},
      {"OffsetY", CFeatureTypeInfo::INTEGER, "RW", 0},
      {"PixelFormat", CFeatureTypeInfo::ENUMERATION, "RW", 0},
      {"EnumEntry_PixelFormat_Mono16", CFeatureTypeInfo::ENUMERATIONENTRY, "RO", 0},
      {"PayloadSize", CFeatureTypeInfo::INTEGER, "RO", 1},
      {"ExposureTime", CFeatureTypeInfo::FLOAT, "RW", 0},
      {"Gain", CFeatureTypeInfo::FLOAT, "RW", 0},
      {"AcquisitionMode", CFeatureTypeInfo::ENUMERATION, "RW", 0},
      {"AcquisitionStart", CFeatureTypeInfo::COMMAND, "RW", 0},
      {"AcquisitionStop", CFeatureTypeInfo::COMMAND, "RW", 0},
      {"AcquisitionFrameRate", CFeatureTypeInfo::FLOAT, "RW", 0},
      {"TriggerMode", CFeatureTypeInfo::ENUMERATION, "RW", 0},
      {"TriggerSource", CFeatureTypeInfo::ENUMERATION, "RW", 0},
      // Available only while the selected trigger is on with source Software.
      {"TriggerSoftware", CFeatureTypeInfo::COMMAND, "NA", 0},
      {"TestPattern", CFeatureTypeInfo::ENUMERATION, "RW", 0},
      {"EventSelector", CFeatureTypeInfo::ENUMERATION, "RW", 1},
      {"EventNotification", CFeatureTypeInfo::ENUMERATION, "RW", 1},
      {"ImageFormatControl", CFeatureTypeInfo::CATEGORY, "RO", 0},
      {"WidthReg", CFeatureTypeInfo::INTEGER, "RW", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& feature = Remote(row.name);
    EXPECT_EQ(feature.FeatureType(), row.kind);
    // Access is the state at this moment, not a fixed property: TriggerSoftware gives NA here
    // because TriggerMode starts at Off.
    EXPECT_EQ(kdga_test::AccessOf(feature), row.access);
    EXPECT_EQ(feature.GetVisibility(), row.visibility);
    EXPECT_FALSE(feature.IsLocked()) << "the library never reports a lock";
  }
}

// A feature's lookup name and its display name are separate texts: PixelFormat is shown as "Pixel
// Format", while Width has the same text for both.
TEST_F(Browse, TextsAsTheDescriptionGivesThem) {
  auto& width = Remote("Width");
  EXPECT_EQ(width.GetDisplayName(), "Width");
  EXPECT_EQ(width.GetToolTip(), "Width of the image provided by the device, in pixels.");
  EXPECT_EQ(Remote("PixelFormat").GetDisplayName(), "Pixel Format");
  EXPECT_EQ(Remote("DeviceVendorName").GetStringValue(), "KdSim");
  EXPECT_EQ(Remote("DeviceModelName").GetStringValue(), "SimCam");
  EXPECT_EQ(Remote("DeviceSerialNumber").GetStringValue(), "SN-SimDev0");
}

// An offset's maximum is what the current size leaves free: 4096 - 640 = 3456 for OffsetX and 4096
// - 480 = 3616 for OffsetY. PayloadSize is 640 * 480 = 307200 at one byte per pixel; it has no
// limits of its own, so its range is that of the 64-bit type.
TEST_F(Browse, IntegerValuesAndRanges) {
  struct Row {
    const char* name;
    std::int64_t value, min, max, inc;
    const char* unit;
  } rows[] = {
      {"Width", 640, 1, 4096, 1, "px"},
      {"Height", 480, 1, 4096, 1, "px"},
      {"OffsetX", 0, 0, 4096 - 640, 1, "px"},
      {"OffsetY", 0, 0, 4096 - 480, 1, "px"},
      {"PayloadSize", 640 * 480, std::numeric_limits<std::int64_t>::min(),
       std::numeric_limits<std::int64_t>::max(), 1, "B"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& feature = Remote(row.name);
    EXPECT_EQ(feature.GetIntegerValue(), row.value);
    EXPECT_EQ(feature.GetIntegerMin(), row.min);
    EXPECT_EQ(feature.GetIntegerMax(), row.max);
    EXPECT_EQ(feature.GetIntegerInc(), row.inc);
    EXPECT_EQ(feature.GetUnit(), row.unit);
    EXPECT_TRUE(feature.HasUnit());
  }
  EXPECT_EQ(Remote("WidthMax").GetIntegerValue(), KDSIM_MAX_WIDTH);
  EXPECT_EQ(Remote("HeightMax").GetIntegerValue(), KDSIM_MAX_HEIGHT);
  // A feature without a unit gives an empty text, and HasUnit tells that case apart without
  // comparing texts.
  EXPECT_EQ(Remote("WidthMax").GetUnit(), "");
  EXPECT_FALSE(Remote("WidthMax").HasUnit());
}

TEST_F(Browse, FloatValuesAndRanges) {
  struct Row {
    const char* name;
    // A float without limits spans lowest() to max(). For a double, min() would be the smallest
    // positive normal value, unlike the integer min() in the test above.
    double value, min, max;
    const char* unit;
  } rows[] = {
      {"ExposureTime", 10, 10, 1e6, "us"},
      {"Gain", 0, 0, 24, "dB"},
      {"AcquisitionFrameRate", 0, 0, 1e6, "Hz"},
      {"DeviceTemperature", KDSIM_TEMPERATURE_SENSOR_IDLE, std::numeric_limits<double>::lowest(),
       std::numeric_limits<double>::max(), "C"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& feature = Remote(row.name);
    EXPECT_DOUBLE_EQ(feature.GetFloatValue(), row.value);
    EXPECT_DOUBLE_EQ(feature.GetFloatMin(), row.min);
    EXPECT_DOUBLE_EQ(feature.GetFloatMax(), row.max);
    EXPECT_EQ(feature.GetUnit(), row.unit);
  }
}

// The entries are compared as ordered lists, so a changed order fails just as a missing entry
// does.
TEST_F(Browse, EnumerationEntriesAndTheCurrentOne) {
  struct Row {
    const char* name;
    const char* current;
    std::vector<std::string> entries;
  } rows[] = {
      {"PixelFormat", "Mono8", {"Mono8", "Mono16", "RGB8", "BayerRG8", "Mono12p", "YCbCr422_8"}},
      {"AcquisitionMode", "Continuous", {"Continuous", "SingleFrame", "MultiFrame"}},
      {"TriggerSelector", "FrameStart", {"FrameStart"}},
      {"TriggerMode", "Off", {"Off", "On"}},
      {"TriggerSource", "Software", {"Software"}},
      {"TestPattern", "GreyDiagonalRampMoving", {"GreyDiagonalRampMoving"}},
      {"DeviceTemperatureSelector", "Sensor", {"Sensor", "Mainboard"}},
      {"EventSelector",
       "AcquisitionStart",
       {"AcquisitionStart", "AcquisitionEnd", "FrameStart", "ExposureEnd"}},
      {"EventNotification", "Off", {"Off", "On"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& feature = Remote(row.name);
    EXPECT_EQ(feature.GetEnumerationValue(), row.current);
    const auto entries = feature.GetEnumerationNodes();
    // The list is dereferenced below, so a null result has to end the test here.
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const auto& entry : *entries) {
      EXPECT_EQ(entry->FeatureType(), CFeatureTypeInfo::ENUMERATIONENTRY);
      // An entry without a name is kept as a placeholder text, so it shows up in the printed
      // difference instead of shortening the list.
      names.push_back(entry->GetEnumEntryName().value_or("(no name)"));
    }
    EXPECT_EQ(names, row.entries);
  }
  const auto formats = Remote("PixelFormat").GetEnumerationNodes();
  ASSERT_TRUE(formats);
  // The size is asserted before indexing. Entry 1 is Mono16, whose display name has a space that
  // its entry name lacks.
  ASSERT_EQ(formats->size(), 6u);
  EXPECT_EQ((*formats)[1]->GetDisplayName(), "Mono 16");
}

// Two steps up are checked for each row, for instance from Width to ImageFormatControl and from
// there to Root.
TEST_F(Browse, ParentsLeadThroughTheCategoriesToTheRoot) {
  struct Row {
    const char* feature;
    const char* category;
  } rows[] = {
      {"DeviceTemperature", "DeviceControl"},
      {"Width", "ImageFormatControl"},
      {"PixelFormat", "ImageFormatControl"},
      {"TriggerSoftware", "AcquisitionControl"},
      {"Gain", "AnalogControl"},
      {"EventNotification", "EventControl"},
      {"PayloadSize", "TransportLayerControl"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.feature);
    const auto parents = Remote(row.feature).GetParents();
    ASSERT_TRUE(parents);
    const auto names = kdga_test::NamesOf(*parents);
    // The category only has to be among the parents, so a feature listed under further nodes still
    // passes.
    const auto category = std::find(names.begin(), names.end(), row.category);
    // Without this stop, a category that was not found would index one past the end of the parents
    // below.
    ASSERT_NE(category, names.end()) << testing::PrintToString(names);
    // The position in the names serves as the index into the parents, which relies on NamesOf
    // keeping their order and number.
    auto& categoryFeature = *(*parents)[category - names.begin()];
    EXPECT_EQ(categoryFeature.FeatureType(), CFeatureTypeInfo::CATEGORY);
    const auto grandParents = categoryFeature.GetParents();
    ASSERT_TRUE(grandParents);
    // Root has to be the category's sole parent, so this compares the whole list rather than
    // searching it.
    EXPECT_EQ(kdga_test::NamesOf(*grandParents), std::vector<std::string>{"Root"});
  }
  // The top of the tree gives an empty list, not a null one, so a walk upwards can end on
  // emptiness.
  const auto rootParents = Remote("Root").GetParents();
  ASSERT_TRUE(rootParents);
  EXPECT_TRUE(rootParents->empty());
}

TEST_F(Browse, SelectorChoosesWhatTheSelectedFeatureReads) {
  // A selector's entries and the selected feature's value both come from the live registers.
  auto& selector = Remote("DeviceTemperatureSelector");
  // One reference is kept across both selector writes, so the later reads show that a value read
  // earlier is not handed out again.
  auto& temperature = Remote("DeviceTemperature");
  EXPECT_DOUBLE_EQ(temperature.GetFloatValue(), KDSIM_TEMPERATURE_SENSOR_IDLE);
  ASSERT_TRUE(selector.SetEnumerationValue("Mainboard"));
  EXPECT_DOUBLE_EQ(temperature.GetFloatValue(), KDSIM_TEMPERATURE_MAINBOARD_IDLE);
  // Going back shows that the value follows the selector in both directions and was not changed
  // for good by the first switch.
  ASSERT_TRUE(selector.SetEnumerationValue("Sensor"));
  EXPECT_DOUBLE_EQ(temperature.GetFloatValue(), KDSIM_TEMPERATURE_SENSOR_IDLE);
}

}  // namespace

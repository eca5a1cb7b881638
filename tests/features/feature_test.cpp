// Features over a real node map: kinds, texts, access, values and limits,
// parents and enumeration entries, and what a refused register write looks
// like.
#include <gtest/gtest.h>

#include <GenApi/Types.h>

#include <algorithm>
#include <limits>

#include "AllKindsMap.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::AllKindsTest;
using kdga_test::ReadLittleEndian32;
using KdGenericDeviceAccess::CFeature;
using KdGenericDeviceAccess::CFeatureTypeInfo;

// Exercises features of a real node map whose registers live in a fake port. The tests fetch
// features by name through the fixture, call them, and compare the result with the port's
// registers and the log. A refused or failed operation returns a neutral value and logs one line;
// when the port call itself fails, the transport layer's line comes before it.
// EXPECT_ONE_FAILURE_LINE uses StartsWith to check such a line without the engine's own text, then
// clears the log so that the next step starts empty.
bool StartsWith(const std::string& text, const std::string& prefix) {
  // The count is cut to the text's length, so a text shorter than the prefix compares unequal and
  // does not throw.
  return text.compare(0, prefix.size(), prefix) == 0;
}

using FeatureTest = AllKindsTest;

// One line, a caught failure of that operation (the failure text is the
// engine's).
#define EXPECT_ONE_FAILURE_LINE(operation)                                                 \
  do {                                                                                     \
    const auto lines = Bodies();                                                           \
    ASSERT_EQ(lines.size(), 1u);                                                           \
    EXPECT_TRUE(StartsWith(lines[0], "Exception in 'CFeature " operation "', error is '")) \
        << lines[0];                                                                       \
    log_->Clear();                                                                         \
  } while (0)

TEST_F(FeatureTest, KindsFollowThePrincipalInterface) {
  // WidthReg shows that a register node with an integer interface counts as INTEGER, just like
  // Width on top of it.
  const std::pair<const char*, CFeatureTypeInfo> rows[] = {
      {"Root", CFeatureTypeInfo::CATEGORY},
      {"Width", CFeatureTypeInfo::INTEGER},
      {"WidthReg", CFeatureTypeInfo::INTEGER},
      {"ExposureTime", CFeatureTypeInfo::FLOAT},
      {"ReverseX", CFeatureTypeInfo::BOOLEAN},
      {"TriggerSoftware", CFeatureTypeInfo::COMMAND},
      {"DeviceUserID", CFeatureTypeInfo::STRING},
      {"PixelFormat", CFeatureTypeInfo::ENUMERATION},
      {"EnumEntry_PixelFormat_Mono8", CFeatureTypeInfo::ENUMERATIONENTRY},
  };
  for (const auto& [name, kind] : rows) EXPECT_EQ(Feature(name).FeatureType(), kind) << name;
}

TEST_F(FeatureTest, TextsAndVisibility) {
  CFeature& width = Feature("Width");
  EXPECT_EQ(width.GetName(), "Width");
  EXPECT_EQ(width.GetDisplayName(), "Image Width");
  EXPECT_EQ(width.GetDescription(), "Width of the image provided by the device, in pixels.");
  EXPECT_EQ(width.GetToolTip(), "Width of the image");
  // This is GenApi's interface number, not the feature kind.
  EXPECT_EQ(width.GetInterface(), GenApi::intfIInteger);
  EXPECT_EQ(Feature("PixelFormat").GetInterface(), GenApi::intfIEnumeration);
  // The numbers follow GenApi's visibility order: Beginner, Expert, Guru, Invisible.
  const std::pair<const char*, std::int32_t> visibilities[] = {
      {"Width", 0}, {"ExposureTime", 1}, {"ReverseX", 2}, {"WidthReg", 3}};
  for (const auto& [name, visibility] : visibilities) {
    EXPECT_EQ(Feature(name).GetVisibility(), visibility) << name;
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, PropertiesAreEmptyTextWhenAbsent) {
  EXPECT_EQ(Feature("Width").GetUnit(), "px");
  EXPECT_TRUE(Feature("Width").HasUnit());
  EXPECT_EQ(Feature("Width").GetRepresentation(), "Linear");
  // An absent property gives an empty text, not nullopt, which is the result after a failure.
  // HasUnit is what tells a caller that there is no unit.
  EXPECT_EQ(Feature("ReverseX").GetUnit(), "");
  EXPECT_FALSE(Feature("ReverseX").HasUnit());
  EXPECT_EQ(Feature("ReverseX").GetRepresentation(), "");
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, AccessTests) {
  struct Row {
    const char* name;
    bool available, implemented, readable, writeable;
  };
  const Row rows[] = {
      {"Width", true, true, true, true},
      {"ReadOnlyValue", true, true, true, false},
      {"Unavailable", false, false, false, false},  // NA counts as not implemented
  };
  for (const Row& row : rows) {
    CFeature& feature = Feature(row.name);
    EXPECT_EQ(feature.IsAvailable(), row.available) << row.name;
    EXPECT_EQ(feature.IsImplemented(), row.implemented) << row.name;
    EXPECT_EQ(feature.IsReadable(), row.readable) << row.name;
    EXPECT_EQ(feature.IsWriteable(), row.writeable) << row.name;
  }
  // Covers the unavailable feature too, for which the other access tests differ.
  for (const auto& feature : map_->Features()) EXPECT_FALSE(feature->IsLocked());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, IntegerValueAndLimits) {
  CFeature& width = Feature("Width");
  EXPECT_EQ(width.GetIntegerValue(), 640);
  EXPECT_EQ(width.GetIntegerMin(), 16);
  EXPECT_EQ(width.GetIntegerMax(), 4096);
  EXPECT_EQ(width.GetIntegerInc(), 16);
  // Valid on both counts: 1024 lies below 4096, and 1024 - 16 = 1008 is 63 steps of 16.
  EXPECT_TRUE(width.SetIntegerValue(1024));
  // Reads the port's register directly, so the check does not depend on a value GenApi may have
  // cached.
  EXPECT_EQ(ReadLittleEndian32(port_, kdga_test::kWidthReg), 1024u);
  EXPECT_EQ(width.GetIntegerValue(), 1024);
  EXPECT_TRUE(Bodies().empty());

  // 4112 is 16 + 256 * 16 and thus on the increment, so only the maximum can refuse it.
  EXPECT_FALSE(width.SetIntegerValue(4112));  // above the maximum
  EXPECT_ONE_FAILURE_LINE("SetIntegerValue");
  // Within the range, but 1000 - 16 = 984 is 61.5 steps of 16, so only the increment can refuse
  // it.
  EXPECT_FALSE(width.SetIntegerValue(1000));  // off the increment
  EXPECT_ONE_FAILURE_LINE("SetIntegerValue");
  // Neither refused value reached the register; it still holds the last accepted one.
  EXPECT_EQ(ReadLittleEndian32(port_, kdga_test::kWidthReg), 1024u);
}

TEST_F(FeatureTest, ReadOnlyValueRefusesWrites) {
  CFeature& readOnly = Feature("ReadOnlyValue");
  EXPECT_EQ(readOnly.GetIntegerValue(), 99);
  EXPECT_FALSE(readOnly.SetIntegerValue(1));
  EXPECT_ONE_FAILURE_LINE("SetIntegerValue");
  // The refusal comes before the port is reached, which is why there is no transport layer line
  // either.
  EXPECT_EQ(port_.Calls("GCWritePort"), 0);
}

TEST_F(FeatureTest, FloatValueAndLimits) {
  CFeature& exposure = Feature("ExposureTime");
  EXPECT_EQ(exposure.GetFloatValue(), 1000.0);
  EXPECT_EQ(exposure.GetFloatMin(), 10.0);
  EXPECT_EQ(exposure.GetFloatMax(), 1000000.0);
  EXPECT_TRUE(exposure.SetFloatValue(2500.5));
  // The register holds the eight bytes of the double, so the expected value is compared byte by
  // byte and not as a rounded number.
  const std::string expected = kdga_test::DoubleBytes(2500.5);
  EXPECT_EQ(port_.GetRegisters(kdga_test::kExposureReg, 8),
            std::vector<std::uint8_t>(expected.begin(), expected.end()));
  EXPECT_TRUE(Bodies().empty());
  // The minimum is 10.0, as read above.
  EXPECT_FALSE(exposure.SetFloatValue(5.0));  // below the minimum
  EXPECT_ONE_FAILURE_LINE("SetFloatValue");
}

TEST_F(FeatureTest, LimitsOfAnotherKindAreTheExtremes) {
  // These features are readable, but of another kind: the call returns the widest limits without
  // logging, so the numbers say nothing about the feature's real range.
  EXPECT_EQ(Feature("ExposureTime").GetIntegerMax(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Feature("ExposureTime").GetIntegerMin(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(Feature("Width").GetFloatInc(), std::numeric_limits<double>::denorm_min());
  // This is the most negative finite double, std::numeric_limits<double>::lowest(); min() would be
  // the smallest positive normal value.
  EXPECT_EQ(Feature("Width").GetFloatMin(), -1.7976931348623157e308);
  EXPECT_EQ(Feature("Root").GetIntegerInc(), 1);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, BooleanAndCommand) {
  CFeature& reverse = Feature("ReverseX");
  EXPECT_FALSE(reverse.GetBooleanValue());
  EXPECT_TRUE(reverse.SetBooleanValue(true));
  // In this description true is stored as 1 in a 32-bit register.
  EXPECT_EQ(ReadLittleEndian32(port_, kdga_test::kReverseXReg), 1u);
  EXPECT_TRUE(reverse.GetBooleanValue());
  // Executing the command is a register write, so its effect can be seen in the port.
  EXPECT_TRUE(Feature("TriggerSoftware").ExecuteCommand());
  EXPECT_EQ(ReadLittleEndian32(port_, kdga_test::kTriggerReg), 1u);
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, StringValue) {
  CFeature& userId = Feature("DeviceUserID");
  EXPECT_EQ(userId.GetStringValue(), "cam-1");
  EXPECT_TRUE(userId.SetStringValue("left camera"));
  EXPECT_EQ(userId.GetStringValue(), "left camera");
  EXPECT_TRUE(Bodies().empty());
  EXPECT_FALSE(userId.SetStringValue(std::string(40, 'x')));  // longer than the register
  EXPECT_ONE_FAILURE_LINE("SetStringValue");
  // A missing text fails before GenApi is asked, so its error text is known and the whole line can
  // be compared, unlike the overlong string above.
  EXPECT_FALSE(userId.SetStringValue(std::nullopt));
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Exception in 'CFeature SetStringValue', "
                                               "error is 'the value is no text."});
}

TEST_F(FeatureTest, EnumerationValueAndEntries) {
  CFeature& pixelFormat = Feature("PixelFormat");
  EXPECT_EQ(pixelFormat.GetEnumerationValue(), "Mono16");
  EXPECT_TRUE(pixelFormat.SetEnumerationValue("Mono8"));
  // Selecting by name writes the entry's number, which is 1 for Mono8.
  EXPECT_EQ(ReadLittleEndian32(port_, kdga_test::kPixelFormatReg), 1u);
  EXPECT_EQ(pixelFormat.GetEnumerationValue(), "Mono8");

  // The entries come back as features of their own, so they answer the common operations such as
  // IsAvailable as well as the entry ones.
  const auto entries = pixelFormat.GetEnumerationNodes();
  ASSERT_TRUE(entries);
  std::vector<std::string> names;
  for (const auto& entry : *entries) {
    EXPECT_EQ(entry->FeatureType(), CFeatureTypeInfo::ENUMERATIONENTRY);
    // Gives the short name "Mono8", whereas GetName on the same node gives the qualified
    // "EnumEntry_PixelFormat_Mono8".
    names.push_back(entry->GetEnumEntryName().value_or("?"));
  }
  // Unavailable entries too, in description order.
  EXPECT_EQ(names, (std::vector<std::string>{"Mono8", "Mono16", "RGB8"}));
  // Index 2 is RGB8 by the order checked above.
  EXPECT_FALSE((*entries)[2]->IsAvailable());
  EXPECT_TRUE(Bodies().empty());

  EXPECT_FALSE(pixelFormat.SetEnumerationValue("Bogus"));
  EXPECT_ONE_FAILURE_LINE("SetEnumerationValue");
  // The refused name leaves the earlier selection in place.
  EXPECT_EQ(pixelFormat.GetEnumerationValue(), "Mono8");
}

TEST_F(FeatureTest, ParentsOfEveryKind) {
  const auto parents = Feature("Width").GetParents();
  ASSERT_TRUE(parents);
  std::vector<std::string> names;
  for (const auto& parent : *parents) names.push_back(parent->GetName().value_or("?"));
  // Searches the list, so the test depends on neither the number nor the order of Width's parents.
  EXPECT_NE(std::find(names.begin(), names.end(), "ImageFormatControl"), names.end());

  const auto registerParents = Feature("WidthReg").GetParents();
  ASSERT_TRUE(registerParents);
  ASSERT_EQ(registerParents->size(), 1u);
  // Parents are not just categories: a register's parent is the node that refers to it.
  EXPECT_EQ((*registerParents)[0]->GetName(), "Width");

  const auto rootParents = Feature("Root").GetParents();
  ASSERT_TRUE(rootParents);
  // Having no parents gives an empty list, while a missing list would mean a failure.
  EXPECT_TRUE(rootParents->empty());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureTest, ValueBehindAnUnconnectedPortFailsInGenApi) {
  CFeature& detached = Feature("DetachedValue");
  // The feature exists although its port is not connected; only reading the value fails, and the
  // neutral 0 comes back.
  EXPECT_EQ(detached.GetIntegerValue(), 0);
  EXPECT_ONE_FAILURE_LINE("GetIntegerValue");
}

TEST_F(FeatureTest, WriteRefusedByTheProducerGivesFalseAndTwoLines) {
  port_.Inject("GCWritePort", 1, -1005);
  EXPECT_FALSE(Feature("Width").SetIntegerValue(1024));
  const auto lines = Bodies();
  // The transport layer logs the producer's error code first, then the failure it raises travels
  // through GenApi and is caught and logged by CFeature. Hence two lines, in this order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Error '-1005' after execution of procedure "
            "'GCWritePort' in 'CTransportLayer Write'.");
  EXPECT_TRUE(StartsWith(lines[1], "Exception in 'CFeature SetIntegerValue', error is '"))
      << lines[1];
}

TEST_F(FeatureTest, FailedRegisterReadGivesZeroAndTwoLines) {
  port_.Inject("GCReadPort", 0, -1010);
  // Zero is also a possible value of the register, so only the log shows that the read failed.
  EXPECT_EQ(Feature("AuxValue").GetIntegerValue(), 0);
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Error '-1010' after execution of procedure 'GCReadPort' "
            "in 'CTransportLayer Read'.");
  EXPECT_TRUE(StartsWith(lines[1], "Exception in 'CFeature GetIntegerValue', error is '"))
      << lines[1];
}

TEST_F(FeatureTest, FeaturesAndEntriesOutliveTheirMap) {
  auto width = map_->Find("Width");
  auto entries = Feature("PixelFormat").GetEnumerationNodes();
  // Destroys the fixture's map while width and entries are still held; what they need for reading
  // has to be kept alive by the features themselves.
  map_.reset();
  EXPECT_EQ(width->GetIntegerValue(), 640);
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0]->GetEnumEntryName(), "Mono8");
  EXPECT_EQ((*entries)[0]->GetEnumEntryValue(), 1);  // the fixture description's Mono8
  EXPECT_TRUE(Bodies().empty());
}

TEST(FeatureLifetime, LastFeatureReleasesTheProducerLibrary) {
  // Watches the library without owning it, so the test itself does not prolong its life.
  std::weak_ptr<KdGenericDeviceAccess::detail::ProducerLibrary> library;
  std::shared_ptr<CFeature> width;
  {
    kdga_test::FakePort port(FAKE_PORT_FULL_PATH);
    kdga_test::ServeAllKinds(port);
    // A strong copy here would keep the last check from ever succeeding.
    library = port.Library();
    KdGenericDeviceAccess::CFeatureMap map(InternalAccess::Key(), kdga_test::FakePort::Handle(),
                                           port.Library(), nullptr);
    width = map.Find("Width");
    ASSERT_TRUE(width);
  }
  // The map and the FakePort object went out of scope with the block, so width is the only thing
  // in this test still holding the library.
  EXPECT_FALSE(library.expired());
  // The node map and the port access behind the feature still work, not just the library's
  // reference count.
  EXPECT_EQ(width->GetIntegerValue(), 640);
  width.reset();
  // Dropping the last feature releases the library at once, so no cycle between feature, node map
  // and port keeps it alive.
  EXPECT_TRUE(library.expired());
}

}  // namespace

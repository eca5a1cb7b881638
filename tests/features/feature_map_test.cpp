// Building a feature map: which nodes become features, one adapter per port
// node, and maps that are independent of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "AllKindsMap.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::AllKindsTest;
using kdga_test::FakePort;
using KdGenericDeviceAccess::CFeatureMap;
using KdGenericDeviceAccess::CFeatureTypeInfo;

// Checks a feature map built over the fake port's all-kinds description: which nodes it lists, how
// lookup by name behaves, that two maps stay apart, and what is left when construction fails. The
// fixture tests share map_, port_ and log_, while tests that need a second or a failing map build
// a CFeatureMap themselves. Names feeds the listing test; it returns a set, so a repeated name
// vanishes in it and the caller has to compare the list's size as well.
std::set<std::string> Names(const CFeatureMap& map) {
  std::set<std::string> names;
  // A feature without a name turns into "?", which fails the comparison instead of throwing.
  for (const auto& feature : map.Features()) names.insert(feature->GetName().value_or("?"));
  return names;
}

using FeatureMapTest = AllKindsTest;

TEST_F(FeatureMapTest, EveryUsableNodeIsAFeatureOnce) {
  // Enumeration entries carry GenApi's qualified node names.
  const std::set<std::string> expected = {"Root",
                                          "ImageFormatControl",
                                          "AcquisitionControl",
                                          "Width",
                                          "WidthReg",
                                          "ExposureTime",
                                          "ExposureTimeReg",
                                          "ReverseX",
                                          "ReverseXReg",
                                          "TriggerSoftware",
                                          "TriggerSoftwareReg",
                                          "ReadOnlyValue",
                                          "DeviceUserID",
                                          "PixelFormat",
                                          "EnumEntry_PixelFormat_Mono8",
                                          "EnumEntry_PixelFormat_Mono16",
                                          "EnumEntry_PixelFormat_RGB8",
                                          "PixelFormatReg",
                                          "Unavailable",
                                          "Zero",
                                          "AuxValue",
                                          "DetachedValue"};
  EXPECT_EQ(Names(*map_), expected);
  // The set drops repeats, so this catches a node listed twice: 23 features with 22 distinct names
  // would pass the line above.
  EXPECT_EQ(map_->Features().size(), expected.size());
  for (const auto& feature : map_->Features()) {
    EXPECT_NE(feature->FeatureType(), CFeatureTypeInfo::INVALID);
  }
}

TEST_F(FeatureMapTest, RegisterAndPortNodesAreLeftOut) {
  // WidthReg is listed although it is a register, because its kind is INTEGER; these four have no
  // kind a feature can take.
  for (const char* name : {"RawBlock", "Device", "Aux", "Detached"}) {
    EXPECT_FALSE(map_->Find(name)) << name;
  }
}

TEST_F(FeatureMapTest, ConstructionWritesNoLineAndKeepsTheDescription) {
  FakePort port(FAKE_PORT_FULL_PATH);
  kdga_test::ServeAllKinds(port);
  // Drops whatever the set-up logged, so that the check below sees the constructor's lines alone.
  log_->Clear();
  CFeatureMap map(InternalAccess::Key(), FakePort::Handle(), port.Library(), nullptr);
  EXPECT_TRUE(Bodies().empty()) << "an unconnected port node is not reported";
  EXPECT_EQ(map.XMLContent(), kdga_test::Fixture("AllKinds.xml"));
}

TEST_F(FeatureMapTest, EachPortNodeHasItsOwnAdapterOverTheMapsPort) {
  EXPECT_EQ(Feature("AuxValue").GetIntegerValue(), 5);
  EXPECT_EQ(port_.LastPortHandle(), FakePort::Handle());
  EXPECT_EQ(Feature("Width").GetIntegerValue(), 640);
  EXPECT_EQ(port_.LastPortHandle(), FakePort::Handle());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureMapTest, MapsOfOneDescriptionAreIndependent) {
  // Only compared, never dereferenced here; it just has to differ from FakePort::Handle() so that
  // the port shows which map made a call.
  void* const otherHandle = reinterpret_cast<void*>(0x7777);
  CFeatureMap other(InternalAccess::Key(), otherHandle, port_.Library(), nullptr);
  auto otherWidth = other.Find("Width");
  ASSERT_TRUE(otherWidth);

  int calls = 0;
  // The callback sits on this map's Width, while the write below goes through the other map's
  // feature for the same node name.
  Feature("Width").RegisterCallback([&calls] { ++calls; });
  EXPECT_TRUE(otherWidth->SetIntegerValue(1024));
  EXPECT_EQ(port_.LastPortHandle(), otherHandle);
  EXPECT_EQ(calls, 0) << "a write through the other map does not touch this one";

  // Reading through the first map brings its own handle back, so neither map took over the other's
  // port.
  Feature("Width").GetIntegerValue();
  EXPECT_EQ(port_.LastPortHandle(), FakePort::Handle());
}

TEST_F(FeatureMapTest, FeatureListIsTheMapsOwn) {
  // Equal addresses mean that both calls refer to one list, so iterators taken from separate calls
  // belong together.
  EXPECT_EQ(&map_->Features(), &map_->Features());
}

// The left-out nodes before some features would shift a position-based lookup.
TEST_F(FeatureMapTest, FindGivesEachListedFeatureItself) {
  for (const auto& feature : map_->Features()) {
    // Compares pointers, not names: Find has to return the listed object itself. Dereferencing the
    // name relies on each feature having one.
    EXPECT_EQ(map_->Find(*feature->GetName()), feature) << *feature->GetName();
  }
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureMapTest, FindMissesQuietly) {
  // Besides an unknown and an empty name, a different case and a trailing space must miss too, so
  // the match is exact.
  for (const char* name : {"NoSuchFeature", "", "width", "Width "}) {
    EXPECT_EQ(map_->Find(name), nullptr) << '"' << name << '"';
  }
  EXPECT_TRUE(Bodies().empty()) << "a miss is no failure";
}

TEST(FeatureMapFailure, FailedRetrievalGivesNoFeaturesAndNoFurtherLine) {
  auto log = std::make_shared<kdga_test::RecordingLog>();
  // The registration is static and outlasts the test unless nullptr is registered again, which is
  // done before log goes away.
  KdGenericDeviceAccess::CGlobals::RegisterLogger(log);
  FakePort port(FAKE_PORT_FULL_PATH);
  port.SetUrl("http://cam.example/Device.xml");
  CFeatureMap map(InternalAccess::Key(), FakePort::Handle(), port.Library(), nullptr);
  // Runs while the logger is still registered, so the final check also covers a lookup in an empty
  // map.
  EXPECT_EQ(map.Find("Width"), nullptr);
  KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr);
  EXPECT_TRUE(map.Features().empty());
  EXPECT_EQ(map.XMLContent(), std::nullopt);
  EXPECT_TRUE(log->Lines().empty());
}

TEST(FeatureMapFailure, WithoutALibraryEveryEntryPointIsMissing) {
  auto log = std::make_shared<kdga_test::RecordingLog>();
  KdGenericDeviceAccess::CGlobals::RegisterLogger(log);
  CFeatureMap map(InternalAccess::Key(), nullptr, nullptr, nullptr);
  KdGenericDeviceAccess::CGlobals::RegisterLogger(nullptr);
  EXPECT_TRUE(map.Features().empty());
  // One line only: the first missing entry point ends the retrieval, and the later ones are not
  // reported.
  EXPECT_EQ(kdga_test::Bodies(*log),
            std::vector<std::string>{"Could not find the procedure 'GCGetPortURL'."});
}

}  // namespace

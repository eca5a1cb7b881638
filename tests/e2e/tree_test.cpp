// Opening the whole module tree: every module builds its feature map from the description its
// port names, in each form the producer can serve it, and the module features read what the
// module reports through its own calls.
#include <functional>

#include "HostTest.h"

namespace {

using kdga_test::FeatureOf;
using kdga_test::HostTest;
using kdga_test::kdga::CFeatureMap;
using kdga_test::kdga::CFeatureTypeInfo;

// Pairs the two sides of one module: kind selects the description the simulator holds, map fetches
// the feature map the host built from it. The map functions dereference tree members, so they need
// a tree that opened fully.
struct ModuleMap {
  const char* module;
  std::int32_t kind;  // KDSIM_MODULE_...
  std::function<std::shared_ptr<CFeatureMap>(const kdga_test::Tree&)> map;
};

// The names double as keys: ModuleFeatures looks its map up here by the same spelling. The remote
// device has no object of its own in the tree, so its map comes from the device.
const ModuleMap kModuleMaps[] = {
    {"system", KDSIM_MODULE_SYSTEM,
     [](const kdga_test::Tree& t) { return t.system->FeatureMap(); }},
    {"interface", KDSIM_MODULE_INTERFACE,
     [](const kdga_test::Tree& t) { return t.interface->FeatureMap(); }},
    {"device", KDSIM_MODULE_DEVICE,
     [](const kdga_test::Tree& t) { return t.device->FeatureMap(); }},
    {"remote device", KDSIM_MODULE_REMOTE_DEVICE,
     [](const kdga_test::Tree& t) { return t.device->RemoteFeatureMap(); }},
    {"data stream", KDSIM_MODULE_STREAM,
     [](const kdga_test::Tree& t) { return t.stream->FeatureMap(); }},
};

struct UrlForm {
  const char* what;
  std::int32_t form;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// UrlForm. It makes a failure show the label instead of raw bytes.
void PrintTo(const UrlForm& form, std::ostream* out) {
  *out << form.what;
}

class DescriptionForms : public HostTest, public testing::WithParamInterface<UrlForm> {};

TEST_P(DescriptionForms, EveryModuleHasFeaturesAndItsDescription) {
  const kdsim::Control& ports = kdga_test::Camera();
  for (const auto& module : kModuleMaps) {
    // All five modules get the same form, and this happens before OpenTree because the
    // descriptions are read while the tree opens.
    ASSERT_EQ(ports.SetUrlForm(module.kind, GetParam().form), 0) << module.module;
  }
  const kdga_test::Tree& tree = OpenTree();
  ASSERT_TRUE(tree.stream);
  // Checked before any feature is touched, so the empty log speaks for the opening alone.
  EXPECT_EQ(Bodies(), kdga_test::Lines{}) << "no strErrNoFeaturesDefined notice, no failure";
  for (const auto& module : kModuleMaps) {
    SCOPED_TRACE(module.module);
    const auto map = module.map(tree);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->Features().empty());
    // The expected text is the same for each form: a zipped description has to arrive unpacked,
    // and one served from a file has to equal the one held in the simulator.
    EXPECT_EQ(map->XMLContent(), ports.DescriptionText(module.kind));
    EXPECT_EQ(FeatureOf(*map, "Root").FeatureType(), CFeatureTypeInfo::CATEGORY);
    EXPECT_FALSE(kdga_test::HasFeature(*map, "Device")) << "port nodes are no features";
    for (const auto& feature : map->Features()) {
      EXPECT_NE(feature->FeatureType(), CFeatureTypeInfo::INVALID) << *feature->GetName();
    }
  }
}

// The labels contain blanks, which googletest does not accept in test names, so the cases are
// named 0, 1 and 2.
INSTANTIATE_TEST_SUITE_P(Forms, DescriptionForms,
                         testing::Values(UrlForm{"local plain", KDSIM_URL_LOCAL_XML},
                                         UrlForm{"local zipped", KDSIM_URL_LOCAL_ZIP},
                                         UrlForm{"file with a blank in its path", KDSIM_URL_FILE}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(HostTest, ABrokenDescriptionLeavesOnlyThatModuleWithoutFeatures) {
  const kdsim::Control& ports = kdga_test::Camera();
  // Only the stream gets this form; the other modules keep the one they had. The single expected
  // line is the notice about missing features, with no exception line before it.
  ASSERT_EQ(ports.SetUrlForm(KDSIM_MODULE_STREAM, KDSIM_URL_UPPER_EXTENSION), 0);
  const kdga_test::Tree& tree = OpenTree();
  ASSERT_TRUE(tree.stream);
  EXPECT_EQ(Bodies(), kdga_test::Lines{"No features could be found for the module 'DataStream'."});
  EXPECT_TRUE(tree.stream->FeatureMap()->Features().empty());
  EXPECT_EQ(tree.stream->FeatureMap()->XMLContent(), std::nullopt);
  // The failure stays local: the remote device's map is filled although the stream's is empty.
  EXPECT_FALSE(tree.device->RemoteFeatureMap()->Features().empty());
}

// A module feature against what the module's own call reports.
struct ModuleFeature {
  // Has to equal a module name in kModuleMaps; otherwise no map is found and the test stops at its
  // null check.
  const char* module;
  const char* feature;
  // Optional, because several module getters return one. The IDs that come as plain strings are
  // wrapped so that all rows share one type.
  std::function<std::optional<std::string>(const kdga_test::Tree&)> reported;
};

class ModuleFeatures : public HostTest, public testing::WithParamInterface<ModuleFeature> {};

TEST_P(ModuleFeatures, ReadWhatTheModuleReports) {
  const kdga_test::Tree& tree = OpenTree();
  ASSERT_TRUE(tree.stream);
  const ModuleFeature& row = GetParam();
  std::shared_ptr<CFeatureMap> map;
  for (const auto& module : kModuleMaps) {
    // The names are C strings, so one side becomes a std::string; comparing the pointers would
    // compare addresses instead of text.
    if (std::string(module.module) == row.module) map = module.map(tree);
  }
  ASSERT_NE(map, nullptr);
  auto& feature = FeatureOf(*map, row.feature);
  // An enumeration is read by its entry name, as for DeviceAccessStatus, which is expected to give
  // "OpenReadWrite". The other types are read as strings.
  const auto value = feature.FeatureType() == CFeatureTypeInfo::ENUMERATION
                         ? feature.GetEnumerationValue()
                         : feature.GetStringValue();
  EXPECT_EQ(value, row.reported(tree));
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

// Expected values come from the module's own getter at run time, apart from the access status,
// which is a fixed text. InterfaceID, DeviceID and StreamID each appear twice, once in the
// parent's map and once in the module's own, and both must give the same ID.
const ModuleFeature kModuleFeatures[] = {
    {"system", "TLID", [](const kdga_test::Tree& t) { return t.system->GetID(); }},
    {"system", "TLVendorName", [](const kdga_test::Tree& t) { return t.system->GetVendor(); }},
    {"system", "TLModelName", [](const kdga_test::Tree& t) { return t.system->GetModel(); }},
    {"system", "TLPath", [](const kdga_test::Tree& t) { return t.system->GetPath(); }},
    {"system", "InterfaceID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.interface->GetID()); }},
    {"interface", "InterfaceID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.interface->GetID()); }},
    {"interface", "InterfaceDisplayName",
     [](const kdga_test::Tree& t) { return t.interface->GetDisplayName(); }},
    {"interface", "DeviceID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.device->GetID()); }},
    {"device", "DeviceID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.device->GetID()); }},
    {"device", "DeviceModelName", [](const kdga_test::Tree& t) { return t.device->GetModel(); }},
    {"device", "DeviceAccessStatus",
     [](const kdga_test::Tree&) { return std::optional<std::string>("OpenReadWrite"); }},
    {"device", "StreamID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.stream->GetID()); }},
    {"data stream", "StreamID",
     [](const kdga_test::Tree& t) { return std::optional<std::string>(t.stream->GetID()); }},
    {"remote device", "DeviceVendorName",
     [](const kdga_test::Tree& t) { return t.device->GetVendor(); }},
    {"remote device", "DeviceSerialNumber",
     [](const kdga_test::Tree& t) { return t.device->GetSerialNumber(); }},
    {"remote device", "DeviceVersion",
     [](const kdga_test::Tree& t) { return t.device->GetVersion(); }},
};

void PrintTo(const ModuleFeature& row, std::ostream* out) {
  *out << row.module << " " << row.feature;
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleFeatures, testing::ValuesIn(kModuleFeatures),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(HostTest, StreamFeaturesFollowTheAcquisition) {
  ASSERT_TRUE(OpenTree().stream);
  const auto map = tree_.stream->FeatureMap();
  // Announces three buffers up front, which is the count the stream feature must report before
  // grabbing starts.
  kdga_test::Acquisition acquisition(tree_.stream, 3);
  ASSERT_TRUE(acquisition.Ready());
  EXPECT_EQ(FeatureOf(*map, "StreamAnnouncedBufferCount").GetIntegerValue(), 3);
  EXPECT_FALSE(FeatureOf(*map, "StreamIsGrabbing").GetBooleanValue());
  ASSERT_TRUE(acquisition.Start());
  EXPECT_TRUE(FeatureOf(*map, "StreamIsGrabbing").GetBooleanValue());
  // Five frames from three buffers only work if each frame is requeued; without that the loop
  // would run out of buffers after the third.
  for (int i = 0; i < 5; ++i) {
    const auto frame = acquisition.NextFrame(std::chrono::seconds(5));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(acquisition.Requeue(frame));
  }
  ASSERT_TRUE(acquisition.Stop());
  // Read after Stop, so that the feature and the getter below are compared on a counter that no
  // longer moves.
  const std::int64_t delivered = FeatureOf(*map, "StreamDeliveredFrameCount").GetIntegerValue();
  // A lower bound, since the producer may have delivered frames that the loop never took.
  EXPECT_GE(delivered, 5);
  EXPECT_EQ(static_cast<std::uint64_t>(delivered), tree_.stream->GetDeliveredBuffers());
  EXPECT_FALSE(FeatureOf(*map, "StreamIsGrabbing").GetBooleanValue());
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

// The maps keep the producer loaded, so features used after their system is gone reach a closed
// producer, which refuses, instead of unloaded code.
TEST_F(HostTest, FeaturesKeptAfterTheirSystemIsDestroyedFailCleanly) {
  ASSERT_TRUE(OpenTree().stream);
  // These two pointers are taken before the tree goes and are what the rest of the test works on.
  const auto remote = tree_.device->RemoteFeatureMap();
  const auto stream = tree_.stream->FeatureMap();
  // Drops the test's references to the system and all modules below it, while the two maps live
  // on.
  tree_ = {};
  log_->Clear();
  EXPECT_FALSE(FeatureOf(*remote, "Width").SetIntegerValue(320));
  EXPECT_EQ(FeatureOf(*remote, "DeviceTemperature").GetFloatValue(), 0.0);
  // Only rules out the live ID; what a failed string read returns is left open.
  EXPECT_NE(FeatureOf(*stream, "StreamID").GetStringValue(), "SimStream0");
  const std::string refusedRead =
      kdga_test::GenTLErrorLine(-1002, "GCReadPort", "CTransportLayer Read");  // not initialised
  const auto lines = Bodies();
  // Without this an empty log would let the loop below pass without checking anything.
  EXPECT_FALSE(lines.empty());
  for (const auto& line : lines) {
    // Two kinds of line are accepted: the producer's refusal of a port read, or an exception
    // caught in a CFeature method.
    EXPECT_TRUE(line == refusedRead || line.rfind("Exception in 'CFeature ", 0) == 0) << line;
  }
}

}  // namespace

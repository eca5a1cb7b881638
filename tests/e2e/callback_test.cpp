// Feature callbacks over the camera's description: a write fires the callback of the written
// feature and of every feature that depends on it, once each, and no other.
#include <functional>
#include <map>

#include "HostTest.h"

namespace {

using kdga_test::HostTest;
using kdga_test::kdga::CFeature;

// Each row pairs one write with the callbacks it should cause, and the parameterized test runs it
// against a fixed set of watched features. Callbacks are registered on all watched features first,
// then the write is made, and the counts are compared as whole maps, so a surplus call fails like
// a missing one. Two further tests cover a write that is refused, and what a callback reads when
// it runs and after it is unregistered.
struct Change {
  const char* feature;
  std::function<bool(CFeature&)> write;
  std::map<std::string, int> fired;  // feature -> expected calls; others watched must stay 0
};

// GoogleTest finds this overload by argument lookup and prints the feature's name for a parameter,
// in place of the bytes of the struct.
void PrintTo(const Change& change, std::ostream* out) {
  *out << change.feature;
}

// Dependence runs through limits as well as values: Width fires OffsetX because the offset's
// maximum is what the width leaves free. A feature outside kWatched, such as OffsetY, is neither
// counted nor ruled out. FrameStart is the selector's only entry, so that row also shows that
// writing the current value fires callbacks.
const Change kChanges[] = {
    {"Width",
     [](CFeature& f) { return f.SetIntegerValue(320); },
     {{"Width", 1}, {"OffsetX", 1}, {"PayloadSize", 1}}},
    {"Height",
     [](CFeature& f) { return f.SetIntegerValue(100); },
     {{"Height", 1}, {"PayloadSize", 1}}},
    {"OffsetX", [](CFeature& f) { return f.SetIntegerValue(8); }, {{"OffsetX", 1}, {"Width", 1}}},
    {"PixelFormat",
     [](CFeature& f) { return f.SetEnumerationValue("RGB8"); },
     {{"PixelFormat", 1}, {"PayloadSize", 1}}},
    {"TriggerMode",
     [](CFeature& f) { return f.SetEnumerationValue("On"); },
     {{"TriggerMode", 1}, {"TriggerSoftware", 1}}},
    // The selector invalidates the registers of what it selects.
    {"TriggerSelector",
     [](CFeature& f) { return f.SetEnumerationValue("FrameStart"); },
     {{"TriggerMode", 1}, {"TriggerSource", 1}, {"TriggerSoftware", 1}}},
    {"Gain", [](CFeature& f) { return f.SetFloatValue(3); }, {{"Gain", 1}}},
};

// Every feature a row expects to fire is watched in every row.
const char* const kWatched[] = {
    "Width",       "Height",        "OffsetX",         "PayloadSize",  "PixelFormat",      "Gain",
    "TriggerMode", "TriggerSource", "TriggerSoftware", "ExposureTime", "EventNotification"};

class Callbacks : public HostTest, public testing::WithParamInterface<Change> {};

TEST_P(Callbacks, AWriteFiresEachDependentFeatureOnce) {
  ASSERT_TRUE(OpenTree().device);
  std::map<std::string, int> fired;
  for (const char* name : kWatched) {
    // The zero entry makes a feature that never fires compare as 0 instead of as a missing key.
    fired[name] = 0;
    // The name is captured by value because the loop variable changes, the map by reference so
    // that all callbacks count into the same one.
    Remote(name).RegisterCallback([&fired, name] { ++fired[name]; });
  }
  ASSERT_TRUE(GetParam().write(Remote(GetParam().feature)));
  std::map<std::string, int> expected;
  for (const char* name : kWatched) expected[name] = 0;
  // A row naming a feature that is not watched would add a key here that the counts lack, and so
  // fail.
  for (const auto& [name, count] : GetParam().fired) expected[name] = count;
  EXPECT_EQ(fired, expected);
  for (const char* name : kWatched) Remote(name).UnregisterCallback();
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

// Test names may hold only letters, digits and underscores, so the row's index is used. Inserting
// a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Remote, Callbacks, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(HostTest, ARefusedWriteFiresNoCallback) {
  ASSERT_TRUE(OpenTree(GenTL::DEVICE_ACCESS_READONLY).device);
  int fired = 0;
  // PayloadSize is watched rather than Width, so the check covers the dependents of a refused
  // write.
  Remote("PayloadSize").RegisterCallback([&fired] { ++fired; });
  EXPECT_FALSE(Remote("Width").SetIntegerValue(320));
  EXPECT_EQ(fired, 0);
  Remote("PayloadSize").UnregisterCallback();
}

TEST_F(HostTest, CallbackSeesTheNewValueAndEndsWithUnregister) {
  ASSERT_TRUE(OpenTree().device);
  auto& payload = Remote("PayloadSize");
  std::vector<std::int64_t> seen;
  // Reading inside the callback shows that the dependent value is already up to date when the
  // callback runs.
  payload.RegisterCallback([&] { seen.push_back(payload.GetIntegerValue()); });
  ASSERT_TRUE(Remote("Width").SetIntegerValue(100));
  ASSERT_TRUE(Remote("PixelFormat").SetEnumerationValue("Mono16"));
  payload.UnregisterCallback();
  ASSERT_TRUE(Remote("Width").SetIntegerValue(200));
  // The two calls saw 100 * 480 = 48000 and, with two bytes per pixel, 96000. The width of 200
  // came after UnregisterCallback and adds no third value.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{100 * 480, 100 * 480 * 2}));
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

}  // namespace

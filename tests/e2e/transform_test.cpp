// The host's description transformation on the way into a module's feature map: applied to a
// register-held description, never to a file, and a transformation that fails or yields no
// description leaves only that map empty.
#include "HostTest.h"

namespace {

using kdga_test::HostTest;
using kdga_test::kdga::StringMapping;

// Both literals must match the description text character for character, tags included, because
// Renamed finds the name by plain text search and not by parsing.
constexpr const char* kWidthName = "<DisplayName>Width</DisplayName>";
constexpr const char* kRenamedWidth = "<DisplayName>Image Width</DisplayName>";
// Only the beginning of the line is fixed. The tests compare it with rfind(prefix, 0) == 0, so the
// error text after it may vary.
constexpr const char* kRejectedPrefix = "Exception in 'CFeatureMap ReadXMLDescription', error is '";
constexpr const char* kNoRemoteFeatures =
    "No features could be found for the module 'Remote Device'.";

class Transform : public HostTest {
 protected:
  // Opens the tree with these transformations for the device and its remote device.
  std::shared_ptr<kdga_test::kdga::CDevice> OpenDevice(StringMapping device, StringMapping remote) {
    // Only the device is handed back. The stream opened along with it is reached through tree_.
    return OpenTree(GenTL::DEVICE_ACCESS_CONTROL, std::move(device), std::move(remote)).device;
  }

  std::string Description(std::int32_t kind) const {
    return kdga_test::Camera().DescriptionText(kind);
  }
};

std::string Renamed(std::string text) {
  // Replaces the first occurrence only. A text without the name comes back unchanged, so the test
  // then fails on the display name instead of replace throwing on npos.
  const auto at = text.find(kWidthName);
  if (at != std::string::npos) text.replace(at, std::string(kWidthName).size(), kRenamedWidth);
  return text;
}

TEST_F(Transform, TheRemoteDescriptionIsLoadedAsTheHostRewroteIt) {
  int deviceCalls = 0;
  int remoteCalls = 0;
  const auto device = OpenDevice(
      [&](const std::string& text) -> std::optional<std::string> {
        ++deviceCalls;
        return text;
      },
      [&](const std::string& text) -> std::optional<std::string> {
        ++remoteCalls;
        // Must be EXPECT: an ASSERT returns without a value, which does not compile in a lambda
        // that returns an optional.
        EXPECT_EQ(text, Description(KDSIM_MODULE_REMOTE_DEVICE));
        return Renamed(text);
      });
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(deviceCalls, 1);
  EXPECT_EQ(remoteCalls, 1);
  EXPECT_EQ(Remote("Width").GetDisplayName(), "Image Width");
  EXPECT_EQ(device->RemoteFeatureMap()->XMLContent(),
            Renamed(Description(KDSIM_MODULE_REMOTE_DEVICE)));
  EXPECT_EQ(device->FeatureMap()->XMLContent(), Description(KDSIM_MODULE_DEVICE));
  EXPECT_TRUE(Remote("Width").SetIntegerValue(320)) << "the rewritten map drives the camera";
  // The new width has to show up outside the map: the stream's payload becomes 320 * 480 = 153600.
  EXPECT_EQ(tree_.stream->GetPayloadSize(), 320u * 480u);
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

TEST_F(Transform, NoTextFromTheHostLeavesTheRemoteMapEmpty) {
  const auto device =
      OpenDevice({}, [](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->RemoteFeatureMap()->Features().empty());
  // With no text returned there is nothing to keep, whereas a text that is returned but rejected
  // stays readable.
  EXPECT_EQ(device->RemoteFeatureMap()->XMLContent(), std::nullopt);
  // The device's own map has an empty mapping here and loads normally.
  EXPECT_FALSE(device->FeatureMap()->Features().empty());
  const auto lines = Bodies();
  // ASSERT, since the next lines index the vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(kRejectedPrefix, 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], kNoRemoteFeatures);
}

TEST_F(Transform, ARejectedRewriteIsKeptAsTheDescriptionText) {
  const auto device = OpenDevice(
      {}, [](const std::string&) -> std::optional<std::string> { return "<not a description"; });
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->RemoteFeatureMap()->Features().empty());
  EXPECT_EQ(device->RemoteFeatureMap()->XMLContent(), "<not a description");
  const auto lines = Bodies();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind(kRejectedPrefix, 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], kNoRemoteFeatures);
}

TEST_F(Transform, AFileDescriptionIsNotTransformed) {
  // The form must be set before the tree is opened, because opening is when the description is
  // fetched.
  ASSERT_EQ(kdga_test::Camera().SetUrlForm(KDSIM_MODULE_REMOTE_DEVICE, KDSIM_URL_FILE), 0);
  int calls = 0;
  const auto device = OpenDevice({}, [&](const std::string& text) -> std::optional<std::string> {
    ++calls;
    return Renamed(text);
  });
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(calls, 0);
  // Still the original name: had Renamed run, this would read "Image Width".
  EXPECT_EQ(Remote("Width").GetDisplayName(), "Width");
  EXPECT_EQ(device->RemoteFeatureMap()->XMLContent(), Description(KDSIM_MODULE_REMOTE_DEVICE));
  EXPECT_EQ(Bodies(), kdga_test::Lines{});
}

}  // namespace

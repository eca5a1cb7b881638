// The viewer's checks of what reaches it from outside: access, the page's requests, the text
// it sends back, and the values it reads from a frame.
#include <gtest/gtest.h>

#include <KdGenericDeviceAccess/PixelFormat.h>

#include "Access.h"
#include "FramePictures.h"
#include "PageCommands.h"
#include "PixelFormat.h"
#include "Utf8.h"

namespace kdga::view {
namespace {

// Exercises the viewer's small input and output checks one function at a time, without a running
// server or a camera. Access tokens, host and origin headers and page commands are tried with
// values that must pass and near misses that must not. Text is checked for the exact replacement
// of invalid bytes, and small hand-made frames are converted and turned into pictures whose values
// can be worked out by hand.
TEST(ViewAccess, TokensAreFreshAndComparedWhole) {
  const std::string token = NewToken();
  EXPECT_EQ(token.size(), 48u);
  EXPECT_NE(token, NewToken());
  EXPECT_TRUE(TokenMatches(token, token));
  EXPECT_FALSE(TokenMatches(token, ""));
  EXPECT_FALSE(TokenMatches(token, token.substr(0, 47)));
  EXPECT_FALSE(TokenMatches(token, token + "0"));
}

// A numeric address passes whichever host it names, but a name passes only if it is localhost in
// either case. The port must match exactly, so a sign, an empty port or a second port is refused.
TEST(ViewAccess, HostMustBeAnAddressOrLocalhostAtThePort) {
  const struct {
    const char* host;
    bool allowed;
  } cases[] = {
      {"127.0.0.1:7880", true},   {"localhost:7880", true},       {"LOCALHOST:7880", true},
      {"[::1]:7880", true},       {"198.51.100.20:7880", true},   {"127.0.0.1:7881", false},
      {"127.0.0.1", false},       {"camera.example:7880", false}, {"localhost.evil:7880", false},
      {"[::1]x:7880", false},     {"[localhost]:7880", false},    {"127.0.0.1:", false},
      {"127.0.0.1:+7880", false}, {"127.0.0.1:7880:1", false},    {"", false},
      {nullptr, false},
  };
  for (const auto& check : cases) {
    // The null case is replaced by a word in the message because it cannot be printed as a C
    // string.
    EXPECT_EQ(HostAllowed(check.host, 7880), check.allowed) << (check.host ? check.host : "null");
  }
  // A host without a port means port 80, the HTTP default, so the same text that is refused for
  // 7880 is accepted here.
  EXPECT_TRUE(HostAllowed("127.0.0.1", 80));
}

// The scheme, address and port must all agree with the host. The last argument decides only what a
// missing origin means: refused when true, accepted when false. The text "null" is a header value
// and not the same as a null pointer.
TEST(ViewAccess, OriginMustBeThePageItself) {
  EXPECT_TRUE(OriginAllowed("http://127.0.0.1:7880", "127.0.0.1:7880", true));
  EXPECT_FALSE(OriginAllowed("http://evil.example", "127.0.0.1:7880", true));
  EXPECT_FALSE(OriginAllowed("https://127.0.0.1:7880", "127.0.0.1:7880", true));
  EXPECT_FALSE(OriginAllowed("null", "127.0.0.1:7880", true));
  EXPECT_FALSE(OriginAllowed(nullptr, "127.0.0.1:7880", true));
  EXPECT_TRUE(OriginAllowed(nullptr, "127.0.0.1:7880", false));
}

TEST(ViewPageCommands, WellFormedRequests) {
  std::string error;
  // The value is everything after the third tab, so a tab inside it is kept and does not start
  // another field.
  auto set = ParsePageCommand("set\tremote\tDeviceUserID\ta\tb", error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->verb, Verb::Set);
  EXPECT_EQ(set->name, "DeviceUserID");
  EXPECT_EQ(set->value, "a\tb");
  auto view = ParsePageCommand("view\tlossless\tmanual\t10\t4000\t75", error);
  ASSERT_TRUE(view) << error;
  EXPECT_TRUE(view->display.lossless);
  EXPECT_FALSE(view->display.autoContrast);
  EXPECT_EQ(view->display.high, 4000u);
  auto pixel = ParsePageCommand("pixel\t18446744073709551615\t1\t639\t479", error);
  ASSERT_TRUE(pixel) << error;
  // The largest 64-bit number must be accepted; the next one up, 18446744073709551616, is among
  // the refused requests below.
  EXPECT_EQ(pixel->frameId, UINT64_MAX);
  // Exactly kMaxSettingsBytes characters are allowed; the refused list has the same command with
  // one more.
  auto load = ParsePageCommand("load\tstream\t" + std::string(kMaxSettingsBytes, 'x'), error);
  ASSERT_TRUE(load) << error;
  EXPECT_EQ(load->value.size(), kMaxSettingsBytes);
}

TEST(ViewPageCommands, RefusedRequests) {
  // Most entries are a valid command with one thing wrong, such as a low limit of 300 above a high
  // limit of 200, or a number with a leading blank.
  const std::string refused[] = {
      "",
      "rm -rf /",
      "set\tremote\tWidth",
      "set\tcamera\tWidth\t1",
      "set\tremote\tWidth;ls\t1",
      "set\tremote\t../Width\t1",
      "set\tremote\tWidth\t" + std::string(kMaxValueBytes + 1, '1'),
      "exec\tremote\tTriggerSoftware\textra",
      "save\t/etc/passwd",
      "load\tremote\t" + std::string(kMaxSettingsBytes + 1, 'x'),
      "view\tpng\tauto\t0\t255\t90",
      "view\tjpeg\tauto\t300\t200\t90",
      "view\tjpeg\tauto\t0\t70000\t90",
      "view\tjpeg\tauto\t0\t255\t0",
      "view\tjpeg\tauto\t-1\t255\t90",
      "pixel\t1\t0\t0x10\t5",
      "pixel\t1\t0\t 1\t5",
      "pixel\t18446744073709551616\t0\t1\t5",
      "start\tnow",
      "hello " + std::string(2000, 'x'),
  };
  for (const auto& text : refused) {
    // Declared inside the loop so that a message left by an earlier request cannot satisfy the
    // check that this one explains its refusal.
    std::string error;
    EXPECT_FALSE(ParsePageCommand(text, error)) << text.substr(0, 60);
    EXPECT_FALSE(error.empty()) << text.substr(0, 60);
  }
}

// EF BF BD is the replacement character U+FFFD. Each bad byte gets its own, so a four-byte
// sequence cut to three bytes gives three of them, not one.
TEST(ViewUtf8, InvalidBytesAreReplaced) {
  EXPECT_EQ(ValidUtf8("plain"), "plain");
  EXPECT_EQ(ValidUtf8("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(ValidUtf8("caf\xE9"), "caf\xEF\xBF\xBD");                            // Latin-1
  EXPECT_EQ(ValidUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
  EXPECT_EQ(ValidUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(ValidUtf8("\xF0\x9F\x98"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // cut short
}

// Mono12p samples keep their 12-bit values under the cursor, and the manual window is in those
// values too.
TEST(ViewPictures, PackedGreyKeepsItsValues) {
  // The low bits come first: the first sample is FF plus the low half of 2F, giving FFF; the
  // second is the high half of 2F plus 01, giving 012, which is 18.
  const std::uint8_t packed[] = {0xFF, 0x2F, 0x01};  // 0xFFF, then 0x012
  const ImageView image{2, 1, FindPixelFormat("Mono12p"), packed, sizeof packed};
  ConvertedPart part;
  std::string error;
  ASSERT_TRUE(part.Convert(image, error)) << error;
  EXPECT_EQ(part.ValueAt(0, 0), "4095");
  EXPECT_EQ(part.ValueAt(1, 0), "18");
  // Column 2 lies outside the two-pixel image, and the answer is an empty text rather than an
  // error.
  EXPECT_EQ(part.ValueAt(2, 0), "");

  PictureMaker maker;
  DisplaySettings settings;
  settings.lossless = true;
  settings.autoContrast = false;
  settings.low = 0;
  // With the window from 0 to 36, the sample 18 lies halfway and maps to about 127.5, hence the
  // tolerance; 4095 lies above the window and is clamped to 255.
  settings.high = 36;
  Picture picture;
  ASSERT_TRUE(maker.Make(part, settings, picture));
  ASSERT_EQ(picture.size, 2u);
  EXPECT_EQ(picture.data[0], 255);
  EXPECT_NEAR(picture.data[1], 127, 2);
  EXPECT_EQ(picture.high, 36u);
}

TEST(ViewPictures, ShortFramesAreRefused) {
  const std::uint8_t bytes[10] = {};
  ConvertedPart part;
  std::string error;
  // A 4 by 4 Mono8 image needs 16 bytes and only 10 are given.
  EXPECT_FALSE(part.Convert(ImageView{4, 4, FindPixelFormat("Mono8"), bytes, sizeof bytes}, error));
  EXPECT_FALSE(error.empty());
  // Here the 10 bytes would be enough for four pixels, so the refusal comes from the null pixel
  // format.
  EXPECT_FALSE(part.Convert(ImageView{4, 1, nullptr, bytes, sizeof bytes}, error));
}

}  // namespace
}  // namespace kdga::view

// The in-memory unpacker over archives built by the test.
#include <gtest/gtest.h>

#include <string>

#include "ZipBuilder.h"
#include "features/ZipUnpack.h"

namespace {

using kdga_test::BuildZip;
using kdga_test::ZipEntry;
using KdGenericDeviceAccess::detail::UnpackZip;

std::vector<std::uint8_t> Unpack(const std::vector<std::uint8_t>& bytes) {
  return UnpackZip(bytes.data(), bytes.size());
}

std::string AsText(const std::vector<std::uint8_t>& entry) {
  return std::string(entry.begin(), entry.end());
}

TEST(UnpackZip, FirstEntryWithClosingZero) {
  const auto entry = Unpack(BuildZip({{"Device.xml", "<RegisterDescription/>"}}));
  EXPECT_EQ(AsText(entry), std::string("<RegisterDescription/>") + '\0');
}

TEST(UnpackZip, SeveralEntriesGiveTheFirstWhateverItsName) {
  const auto entry =
      Unpack(BuildZip({{"readme.txt", "first"}, {"Device.xml", "second"}, {"c", "third"}}));
  EXPECT_EQ(AsText(entry), std::string("first") + '\0');
}

TEST(UnpackZip, EmptyFirstEntryGivesTheZeroByteAlone) {
  EXPECT_EQ(AsText(Unpack(BuildZip({{"empty.xml", ""}}))), std::string(1, '\0'));
}

TEST(UnpackZip, BadCrcGivesNothing) {
  EXPECT_TRUE(Unpack(BuildZip({{"Device.xml", "<x/>", true}})).empty());
}

TEST(UnpackZip, BadCrcOfALaterEntryDoesNotMatter) {
  const auto entry = Unpack(BuildZip({{"a.xml", "good"}, {"b.xml", "bad", true}}));
  EXPECT_EQ(AsText(entry), std::string("good") + '\0');
}

TEST(UnpackZip, NotAnArchiveGivesNothing) {
  const std::string xml = "<?xml version=\"1.0\"?><RegisterDescription/>";
  EXPECT_TRUE(UnpackZip(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()).empty());
  EXPECT_TRUE(UnpackZip(nullptr, 0).empty());
}

TEST(UnpackZip, TruncatedArchiveGivesNothing) {
  auto bytes = BuildZip({{"Device.xml", std::string(1000, 'a')}});
  bytes.resize(bytes.size() / 2);
  EXPECT_TRUE(Unpack(bytes).empty());
}

TEST(UnpackZip, TrailingBytesAfterTheArchiveAreAccepted) {
  // The register block of a local URL carries one extra zero byte after the archive.
  auto bytes = BuildZip({{"Device.xml", "content"}});
  bytes.push_back(0);
  EXPECT_EQ(AsText(Unpack(bytes)), std::string("content") + '\0');
}

}  // namespace

// The in-memory unpacker over archives built by the test.
#include <gtest/gtest.h>

#include <string>

#include "ZipBuilder.h"
#include "features/ZipUnpack.h"

namespace {

using kdga_test::BuildZip;
using kdga_test::ZipEntry;
using KdGenericDeviceAccess::detail::UnpackZip;

std::string Unpack(const std::vector<std::uint8_t>& bytes) {
  return UnpackZip(bytes.data(), bytes.size());
}

TEST(UnpackZip, FirstEntryWithClosingZero) {
  const auto entry = Unpack(BuildZip({{"Device.xml", "<RegisterDescription/>"}}));
  EXPECT_EQ((entry), std::string("<RegisterDescription/>") + '\0');
}

TEST(UnpackZip, SeveralEntriesGiveTheFirstWhateverItsName) {
  const auto entry =
      Unpack(BuildZip({{"readme.txt", "first"}, {"Device.xml", "second"}, {"c", "third"}}));
  EXPECT_EQ((entry), std::string("first") + '\0');
}

TEST(UnpackZip, EmptyFirstEntryGivesTheZeroByteAlone) {
  EXPECT_EQ((Unpack(BuildZip({{"empty.xml", ""}}))), std::string(1, '\0'));
}

TEST(UnpackZip, BadCrcGivesNothing) {
  EXPECT_TRUE(Unpack(BuildZip({{"Device.xml", "<x/>", true}})).empty());
}

// An entry that does not deliver what its header declares is damaged, whatever its CRC says:
// the CRC is only checked once every declared byte was read.
TEST(UnpackZip, EntryThatDoesNotMatchItsHeaderGivesNothing) {
  const std::string content = "<RegisterDescription/>";
  const struct {
    const char* what;
    ZipEntry entry;
  } cases[] = {
      {"bad CRC, declared one byte more", {"Device.xml", content, true, 1}},
      {"good CRC, declared one byte more", {"Device.xml", content, false, 1}},
      {"good CRC, declared one byte fewer", {"Device.xml", content, false, -1}},
      {"bad CRC, declared a kilobyte more", {"Device.xml", content, true, 1024}},
  };
  for (const auto& c : cases) EXPECT_TRUE(Unpack(BuildZip({c.entry})).empty()) << c.what;
}

// Deflated data damaged inside the entry, with the archive's directory intact.
TEST(UnpackZip, DamagedDeflatedDataGivesNothing) {
  std::string content;
  for (int k = 0; k < 4000; ++k) content += std::to_string(k * 7919 % 10007) + ",";
  auto bytes = BuildZip({{"Device.xml", content}});
  // The local header is 30 bytes plus the name; the deflated data follows it.
  const std::size_t dataStart = 30 + 10;
  for (std::size_t k = dataStart + 100; k < dataStart + 200; ++k) bytes[k] = 0;
  EXPECT_TRUE(Unpack(bytes).empty());
}

TEST(UnpackZip, BadCrcOfALaterEntryDoesNotMatter) {
  const auto entry = Unpack(BuildZip({{"a.xml", "good"}, {"b.xml", "bad", true}}));
  EXPECT_EQ((entry), std::string("good") + '\0');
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
  EXPECT_EQ((Unpack(bytes)), std::string("content") + '\0');
}

}  // namespace

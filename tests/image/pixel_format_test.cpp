// The pixel-format table: values as the naming convention gives them, and both lookups.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KdGenericDeviceAccess/PixelFormat.h"

namespace {

using KdGenericDeviceAccess::CPixelFormat;
using KdGenericDeviceAccess::CPixelPacking;

// Checks the library's format table from two sides. A hand-written sample pins down value, pixel
// size and packing for selected formats, then a walk over GetAll() requires unique names and
// values and sends each entry back through FindByName and FindByValue. The last test gives both
// lookups near misses that must return null.
struct KnownFormat {
  const char* name;
  std::uint32_t value;
  // Storage per pixel rather than significant bits: Mono10 takes 16, Mono10p takes 10. In each row
  // below it equals bits 16 to 23 of the value, for example 0x010A0046 has 0x0A = 10, which helps
  // when adding a row.
  std::uint32_t bitsPerPixel;
  CPixelPacking packing;
};

// Values written down from the naming convention, independent of the library's table.
constexpr KnownFormat kKnown[] = {
    {"Mono8", 0x01080001, 8, CPixelPacking::UNPACKED},
    {"Mono10", 0x01100003, 16, CPixelPacking::UNPACKED},
    {"Mono10p", 0x010A0046, 10, CPixelPacking::PACKED_LSB},
    {"Mono12Packed", 0x010C0006, 12, CPixelPacking::PACKED_GIGE},
    {"Mono12p", 0x010C0047, 12, CPixelPacking::PACKED_LSB},
    {"Mono14", 0x01100025, 16, CPixelPacking::UNPACKED},
    {"Mono16", 0x01100007, 16, CPixelPacking::UNPACKED},
    {"BayerGR8", 0x01080008, 8, CPixelPacking::UNPACKED},
    {"BayerRG8", 0x01080009, 8, CPixelPacking::UNPACKED},
    {"BayerGB8", 0x0108000A, 8, CPixelPacking::UNPACKED},
    {"BayerBG8", 0x0108000B, 8, CPixelPacking::UNPACKED},
    {"BayerRG12Packed", 0x010C002B, 12, CPixelPacking::PACKED_GIGE},
    {"BayerRG10p", 0x010A0058, 10, CPixelPacking::PACKED_LSB},
    {"BayerBG16", 0x01100031, 16, CPixelPacking::UNPACKED},
    {"RGB8", 0x02180014, 24, CPixelPacking::UNPACKED},
    {"BGRa8", 0x02200017, 32, CPixelPacking::UNPACKED},
    {"RGB8_Planar", 0x02180021, 24, CPixelPacking::PLANAR},
    {"YUV422_8", 0x02100032, 16, CPixelPacking::UNPACKED},
    {"YUV422_8_UYVY", 0x0210001F, 16, CPixelPacking::UNPACKED},
    {"YCbCr422_8", 0x0210003B, 16, CPixelPacking::UNPACKED},
    {"YCbCr422_8_CbYCrY", 0x02100043, 16, CPixelPacking::UNPACKED},
    {"Coord3D_C16", 0x011000B8, 16, CPixelPacking::UNPACKED},
    {"Coord3D_ABC32f", 0x026000C0, 96, CPixelPacking::UNPACKED},
    {"Confidence1", 0x010800C4, 8, CPixelPacking::UNPACKED},
    {"Confidence8", 0x010800C6, 8, CPixelPacking::UNPACKED},
};

TEST(PixelFormatTable, KnownFormatsHaveTheirValueSizeAndPacking) {
  for (const KnownFormat& known : kKnown) {
    SCOPED_TRACE(known.name);
    const auto* byName = CPixelFormat::FindByName(known.name);
    // Must be an ASSERT, because the next lines dereference the pointer; it ends the whole test,
    // so later rows are not checked.
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->value, known.value);
    EXPECT_EQ(byName->bitsPerPixel, known.bitsPerPixel);
    EXPECT_EQ(byName->packing, known.packing);
    // Compares addresses, not contents: both lookups have to lead to the same table entry.
    EXPECT_EQ(CPixelFormat::FindByValue(known.value), byName);
  }
}

TEST(PixelFormatTable, EveryEntryIsFoundByItsOwnNameAndValue) {
  const auto all = CPixelFormat::GetAll();
  // Without a lower bound, an empty or badly shortened table would pass, since the loop would have
  // little or nothing to check.
  ASSERT_GT(all.size(), 80u);
  std::set<std::string> names;
  std::set<std::uint32_t> values;
  for (const auto& format : all) {
    SCOPED_TRACE(format.name);
    // insert() reports false in `second` when the key is already in the set, which exposes a
    // duplicate that a lookup returning one match could hide.
    EXPECT_TRUE(names.insert(format.name).second) << "name twice";
    EXPECT_TRUE(values.insert(format.value).second) << "value twice";
    ASSERT_NE(CPixelFormat::FindByName(format.name), nullptr);
    EXPECT_EQ(CPixelFormat::FindByName(format.name)->value, format.value);
    // The names are C strings, so STREQ compares their text where EXPECT_EQ would compare
    // pointers.
    EXPECT_STREQ(CPixelFormat::FindByValue(format.value)->name, format.name);
  }
}

TEST(PixelFormatTable, LookupsThatFindNothing) {
  EXPECT_EQ(CPixelFormat::FindByName("mono8"), nullptr);  // names are case-sensitive
  EXPECT_EQ(CPixelFormat::FindByName(""), nullptr);
  // The trailing space must count: a lookup that trimmed its input or compared only a prefix would
  // find Mono8.
  EXPECT_EQ(CPixelFormat::FindByName("Mono8 "), nullptr);
  EXPECT_EQ(CPixelFormat::FindByValue(0), nullptr);
  EXPECT_EQ(CPixelFormat::FindByValue(0x12345678), nullptr);
  // A 64-bit value whose low half is Mono8 is not Mono8.
  EXPECT_EQ(CPixelFormat::FindByValue(0x1'01080001ull), nullptr);
}

}  // namespace

// One row per construct written: the exact register bytes out, or the error and no write.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "support/Fixture.h"

using namespace GenApi;
using genapi_test::LE32;
using genapi_test::Mode;
using genapi_test::Poke;
using Loaded = genapi_test::FixtureMap;

namespace {

struct Execute {};
using Written = std::variant<std::int64_t, double, bool, std::string, Execute>;
enum class Failure { None, Range, Access, Argument };

struct WriteRow {
  const char* label;
  const char* fixture;
  std::vector<Poke> image;
  const char* node;
  Written value;
  Failure failure;
  Poke expected;  // register bytes after the write (unchanged bytes when it fails)
};

void Write(INode& node, const Written& value) {
  if (std::holds_alternative<Execute>(value)) return CCommandPtr(&node)->Execute();
  if (auto* i = std::get_if<std::int64_t>(&value)) return CIntegerPtr(&node)->SetValue(*i);
  if (auto* f = std::get_if<double>(&value)) return CFloatPtr(&node)->SetValue(*f);
  if (auto* b = std::get_if<bool>(&value)) return CBooleanPtr(&node)->SetValue(*b);
  const std::string& text = std::get<std::string>(value);
  if (CEnumerationPtr e = &node) {
    *e = text.c_str();
    return;
  }
  CStringPtr(&node)->SetValue(text);
}

const WriteRow kWrites[] = {
    {"MaskedKeepsOtherBits",
     "integers.xml",
     {{0x120, {0xA5, 0x3C, 0, 0}}},
     "FieldLE",
     std::int64_t{0x5A},
     Failure::None,
     {0x120, {0xA5, 0x35, 0, 0}}},
    {"MaskedBigEndian",
     "integers.xml",
     {{0x124, {0x11, 0x22, 0x33, 0x44}}},
     "FieldBE",
     std::int64_t{0x99},
     Failure::None,
     {0x124, {0x11, 0x22, 0x33, 0x99}}},
    {"MaskedBitBigEndian",
     "integers.xml",
     {{0x124, {0x11, 0x22, 0x33, 0x44}}},
     "BitBE",
     std::int64_t{1},
     Failure::None,
     {0x124, {0x91, 0x22, 0x33, 0x44}}},
    {"IntRegBigEndian",
     "integers.xml",
     {},
     "U32BE",
     std::int64_t{0x01020304},
     Failure::None,
     {0x104, {1, 2, 3, 4}}},
    {"IntRegSigned",
     "integers.xml",
     {},
     "S16LE",
     std::int64_t{-3},
     Failure::None,
     {0x108, {0xFD, 0xFF}}},
    {"StructEntry",
     "integers.xml",
     {{0x700, {0xAB, 0xCD, 0, 0}}},
     "StructLow",
     std::int64_t{0x12},
     Failure::None,
     {0x700, {0x12, 0xCD, 0, 0}}},
    {"ConverterTo", "floats.xml", {}, "Gain", 3.0, Failure::None, {0x200, LE32(12)}},
    {"IntConverterTo",
     "floats.xml",
     {},
     "Offset",
     std::int64_t{0},
     Failure::None,
     {0x200, LE32(50)}},
    {"FloatReg8",
     "floats.xml",
     {},
     "F64BE",
     -2.25,
     Failure::None,
     {0x108, {0xC0, 0x02, 0, 0, 0, 0, 0, 0}}},
    {"FloatReg4", "floats.xml", {}, "F32LE", 1.5, Failure::None, {0x100, {0, 0, 0xC0, 0x3F}}},
    {"BooleanOnValue", "misc.xml", {}, "Flag", true, Failure::None, {0x100, LE32(5)}},
    {"EnumerationBySymbolic",
     "misc.xml",
     {},
     "Mode",
     std::string("Sixteen"),
     Failure::None,
     {0x108, LE32(16)}},
    {"StringRegPadsWithNul",
     "misc.xml",
     {{0x200, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
     "Label",
     std::string("ab"),
     Failure::None,
     {0x200, {'a', 'b', 0, 0, 0, 0, 0, 0}}},
    {"CommandValue", "misc.xml", {}, "Start", Execute{}, Failure::None, {0x104, LE32(1)}},
    {"AboveMax", "integers.xml", {}, "Bounded", std::int64_t{22}, Failure::Range, {0, {}}},
    {"BelowMin", "integers.xml", {}, "Bounded", std::int64_t{0}, Failure::Range, {0, {}}},
    {"OffIncrement", "integers.xml", {}, "Bounded", std::int64_t{12}, Failure::Range, {0, {}}},
    {"DoesNotFitRegister",
     "integers.xml",
     {{0x10A, {7}}},
     "S8",
     std::int64_t{200},
     Failure::Range,
     {0x10A, {7}}},
    {"ReadOnlyEntry",
     "integers.xml",
     {},
     "StructHigh",
     std::int64_t{1},
     Failure::Access,
     {0x700, {0, 0, 0, 0}}},
    {"UnavailableEntry",
     "misc.xml",
     {{0x108, LE32(1)}},
     "Mode",
     std::string("Auto"),
     Failure::Access,
     {0x108, LE32(1)}},
    {"UnknownSymbolic",
     "misc.xml",
     {{0x108, LE32(1)}},
     "Mode",
     std::string("Nope"),
     Failure::Argument,
     {0x108, LE32(1)}},
    {"TextTooLong",
     "misc.xml",
     {},
     "Label",
     std::string("abcdefghi"),
     Failure::Argument,
     {0x200, {0, 0, 0, 0, 0, 0, 0, 0}}},
    // A converter whose bounds could not be mapped hands the judgement to its pValue
    {"VaryingTableWrites",
     "converters.xml",
     {},
     "Table",
     std::int64_t{0x01080001},
     Failure::None,
     {0x100, LE32(1)}},
    {"VaryingWithinPValue",
     "converters.xml",
     {},
     "Doubled",
     std::int64_t{8},
     Failure::None,
     {0x100, LE32(4)}},
    {"VaryingBeyondPValue",
     "converters.xml",
     {},
     "Doubled",
     std::int64_t{100},
     Failure::Range,
     {0, {}}},
    {"CopyThroughVaryingWrites",
     "converters.xml",
     {},
     "Splitter",
     std::int64_t{16},
     Failure::None,
     {0x100, LE32(16)}},
    {"CopyThroughMonotonicRefuses",
     "converters.xml",
     {},
     "MonotonicCopy",
     std::int64_t{600},
     Failure::Range,
     {0, {}}},
    {"SwissKnifeIsReadOnly", "floats.xml", {}, "Knife", 1.0, Failure::Access, {0, {}}},
    {"FloatAboveMax", "floats.xml", {}, "FloatLiteral", 11.0, Failure::Range, {0, {}}},
};

void PrintTo(const WriteRow& row, std::ostream* os) {
  *os << row.label;
}

class WriteConstruct : public ::testing::TestWithParam<WriteRow> {};

TEST_P(WriteConstruct, WritesExactBytes) {
  const WriteRow& row = GetParam();
  Loaded map(row.fixture, row.image);
  INode& node = map.Must(row.node);
  switch (row.failure) {
    case Failure::None:
      EXPECT_NO_THROW(Write(node, row.value));
      break;
    case Failure::Range:
      EXPECT_THROW(Write(node, row.value), GenICam::OutOfRangeException);
      break;
    case Failure::Access:
      EXPECT_THROW(Write(node, row.value), GenICam::AccessException);
      break;
    case Failure::Argument:
      EXPECT_THROW(Write(node, row.value), GenICam::InvalidArgumentException);
      break;
  }
  for (std::size_t i = 0; i < row.expected.bytes.size(); ++i)
    EXPECT_EQ(map.port.Peek(row.expected.address + i), row.expected.bytes[i]) << "byte " << i;
  if (row.failure != Failure::None) {
    EXPECT_EQ(map.port.writes, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WriteConstruct, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

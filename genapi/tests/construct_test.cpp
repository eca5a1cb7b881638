// One row per description construct: a small description from fixtures/, a register image in,
// the exact value (or bytes, or error) out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "support/Load.h"

using namespace GenApi;

namespace {

struct Poke {
  std::uint64_t address;
  std::vector<std::uint8_t> bytes;
};

struct Loaded : genapi_test::LoadedMap {
  Loaded(const char* fixture, const std::vector<Poke>& image)
      : LoadedMap(genapi_test::ReadFile(genapi_test::FixturePath(fixture))) {
    for (const Poke& poke : image) port.Poke(poke.address, poke.bytes.data(), poke.bytes.size());
  }
  INode& Must(const char* name) {
    INode* node = Node(name);
    if (!node) throw std::runtime_error(std::string("no node ") + name);
    return *node;
  }
};

// ---------------------------------------------------------------- reads

enum class What { Value, Min, Max, Inc, Access };
using Expected = std::variant<std::int64_t, double, bool, std::string>;

struct ReadRow {
  const char* label;
  const char* fixture;
  std::vector<Poke> image;
  const char* node;
  What what;
  Expected expected;
};

Expected Read(INode& node, What what) {
  if (what == What::Access) return static_cast<std::int64_t>(node.GetAccessMode());
  if (CIntegerPtr i = &node) {
    switch (what) {
      case What::Min:
        return i->GetMin();
      case What::Max:
        return i->GetMax();
      case What::Inc:
        return i->GetInc();
      default:
        return i->GetValue();
    }
  }
  if (CFloatPtr f = &node) {
    switch (what) {
      case What::Min:
        return f->GetMin();
      case What::Max:
        return f->GetMax();
      case What::Inc:
        return f->GetInc();
      default:
        return f->GetValue();
    }
  }
  if (CBooleanPtr b = &node) return b->GetValue();
  if (CEnumerationPtr e = &node) return std::string(**e);
  if (CStringPtr s = &node) return std::string(s->GetValue());
  if (CRegisterPtr r = &node) return std::string(r->ToString());
  throw std::runtime_error("unreadable kind");
}

std::int64_t Mode(EAccessMode mode) {
  return static_cast<std::int64_t>(mode);
}
std::vector<std::uint8_t> LE32(std::uint32_t v) {
  return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

const ReadRow kReads[] = {
    // Integer values and bounds
    {"IntegerLiteral", "integers.xml", {}, "Literal", What::Value, std::int64_t{-42}},
    {"IntegerHexLiteral", "integers.xml", {}, "HexLiteral", What::Value, std::int64_t{31}},
    {"IntegerMin", "integers.xml", {}, "Bounded", What::Min, std::int64_t{2}},
    {"IntegerMax", "integers.xml", {}, "Bounded", What::Max, std::int64_t{20}},
    {"IntegerInc", "integers.xml", {}, "Bounded", What::Inc, std::int64_t{4}},
    {"IntegerPMin", "integers.xml", {}, "RefBounded", What::Min, std::int64_t{-42}},
    {"IntegerPMax", "integers.xml", {}, "RefBounded", What::Max, std::int64_t{31}},
    {"IntegerPInc", "integers.xml", {}, "RefBounded", What::Inc, std::int64_t{4}},
    {"IntegerPValue",
     "integers.xml",
     {{0x100, {0x78, 0x56, 0x34, 0x12}}},
     "ViaPValue",
     What::Value,
     std::int64_t{0x12345678}},
    {"IntegerMaxFromPValue", "integers.xml", {}, "ViaPValue", What::Max, std::int64_t{4294967295}},
    {"IntegerMinFromPValue", "integers.xml", {}, "ViaPValue", What::Min, std::int64_t{0}},
    {"IntegerIndexedByNode", "integers.xml", {}, "Indexed", What::Value, std::int64_t{-42}},
    {"IntegerIndexedDefaultNode",
     "integers.xml",
     {},
     "IndexedDefault",
     What::Value,
     std::int64_t{31}},
    // Integer registers
    {"IntRegLittleEndian",
     "integers.xml",
     {{0x100, {0x78, 0x56, 0x34, 0x12}}},
     "U32LE",
     What::Value,
     std::int64_t{0x12345678}},
    {"IntRegBigEndian",
     "integers.xml",
     {{0x104, {0x12, 0x34, 0x56, 0x78}}},
     "U32BE",
     What::Value,
     std::int64_t{0x12345678}},
    {"IntRegSigned16",
     "integers.xml",
     {{0x108, {0xFE, 0xFF}}},
     "S16LE",
     What::Value,
     std::int64_t{-2}},
    {"IntRegSigned8", "integers.xml", {{0x10A, {0x80}}}, "S8", What::Value, std::int64_t{-128}},
    {"IntRegSigned8Min", "integers.xml", {}, "S8", What::Min, std::int64_t{-128}},
    {"IntRegSigned8Max", "integers.xml", {}, "S8", What::Max, std::int64_t{127}},
    {"IntReg64BigEndian",
     "integers.xml",
     {{0x110, {1, 2, 3, 4, 5, 6, 7, 8}}},
     "U64BE",
     What::Value,
     std::int64_t{0x0102030405060708}},
    {"IntRegAccessMode", "integers.xml", {}, "U64BE", What::Access, Mode(RO)},
    // Bit fields
    {"MaskedLittleEndian",
     "integers.xml",
     {{0x120, {0xA5, 0x3C, 0, 0}}},
     "FieldLE",
     What::Value,
     std::int64_t{0xCA}},
    {"MaskedBitLittleEndian",
     "integers.xml",
     {{0x120, {0xA5, 0x3C, 0, 0}}},
     "BitLE",
     What::Value,
     std::int64_t{1}},
    {"MaskedBigEndian",
     "integers.xml",
     {{0x124, {0x11, 0x22, 0x33, 0x44}}},
     "FieldBE",
     What::Value,
     std::int64_t{0x44}},
    {"MaskedBitBigEndian",
     "integers.xml",
     {{0x124, {0x91, 0, 0, 0}}},
     "BitBE",
     What::Value,
     std::int64_t{1}},
    {"MaskedFieldMax", "integers.xml", {}, "FieldLE", What::Max, std::int64_t{255}},
    {"MaskedSigned",
     "integers.xml",
     {{0x128, {0x0E, 0xF0}}},
     "SignedField",
     What::Value,
     std::int64_t{-2}},
    {"MaskedSignedMin", "integers.xml", {}, "SignedField", What::Min, std::int64_t{-8}},
    // Addressing
    {"AddressSum", "integers.xml", {{0x238, {1, 0, 0, 0}}}, "Summed", What::Value, std::int64_t{1}},
    {"EmbeddedSwissKnifeAddress",
     "integers.xml",
     {{0x810, {0x22, 0x11}}},
     "KnifeAddressed",
     What::Value,
     std::int64_t{0x1122}},
    {"EmbeddedSwissKnifeIsANode",
     "integers.xml",
     {},
     "KnifeOffset",
     What::Value,
     std::int64_t{0x10}},
    {"IndexOffset",
     "integers.xml",
     {{0x310, {0x34, 0x12}}},
     "IndexedReg",
     What::Value,
     std::int64_t{0x1234}},
    {"IndexWithoutOffset",
     "integers.xml",
     {{0x404, {9, 0, 0, 0}}},
     "IndexedNoOffset",
     What::Value,
     std::int64_t{9}},
    {"IndexPOffset",
     "integers.xml",
     {{0x504, {0x7F}}},
     "IndexedPOffset",
     What::Value,
     std::int64_t{127}},
    {"DynamicLength",
     "integers.xml",
     {{0x600, {1, 2, 0xFF}}},
     "DynLength",
     What::Value,
     std::int64_t{0x0201}},
    {"StructEntryLow",
     "integers.xml",
     {{0x700, {0xAB, 0xCD, 0, 0}}},
     "StructLow",
     What::Value,
     std::int64_t{0xAB}},
    {"StructEntryHigh",
     "integers.xml",
     {{0x700, {0xAB, 0xCD, 0, 0}}},
     "StructHigh",
     What::Value,
     std::int64_t{0xCD}},
    {"StructEntryInherits", "integers.xml", {}, "StructLow", What::Access, Mode(RW)},
    {"StructEntryOverrides", "integers.xml", {}, "StructHigh", What::Access, Mode(RO)},
    // Floats
    {"FloatLiteral", "floats.xml", {}, "FloatLiteral", What::Value, 2.5},
    {"FloatMin", "floats.xml", {}, "FloatLiteral", What::Min, -10.0},
    {"FloatMax", "floats.xml", {}, "FloatLiteral", What::Max, 10.5},
    {"FloatInc", "floats.xml", {}, "FloatLiteral", What::Inc, 0.5},
    {"FloatReg4LittleEndian",
     "floats.xml",
     {{0x100, {0, 0, 0xC0, 0x3F}}},
     "F32LE",
     What::Value,
     1.5},
    {"FloatReg8BigEndian",
     "floats.xml",
     {{0x108, {0xC0, 0x02, 0, 0, 0, 0, 0, 0}}},
     "F64BE",
     What::Value,
     -2.25},
    {"FloatPValue", "floats.xml", {{0x100, {0, 0, 0xC0, 0x3F}}}, "FloatViaReg", What::Value, 1.5},
    // Converters
    {"ConverterFrom", "floats.xml", {{0x200, LE32(10)}}, "Gain", What::Value, 2.5},
    {"ConverterMin", "floats.xml", {}, "Gain", What::Min, 0.0},
    {"ConverterMax", "floats.xml", {}, "Gain", What::Max, 4294967295.0 / 4},
    {"IntConverterFrom",
     "floats.xml",
     {{0x200, LE32(10)}},
     "Offset",
     What::Value,
     std::int64_t{-80}},
    {"IntConverterMin", "floats.xml", {}, "Offset", What::Min, std::int64_t{-100}},
    {"IntConverterMax", "floats.xml", {}, "Offset", What::Max, std::int64_t{8589934490}},
    {"ConverterDecreasing", "floats.xml", {{0x300, {5}}}, "Inverse", What::Value, 995.0},
    {"ConverterDecreasingMin", "floats.xml", {}, "Inverse", What::Min, 745.0},
    {"ConverterDecreasingMax", "floats.xml", {}, "Inverse", What::Max, 1000.0},
    // Formulas
    {"SwissKnifeConstantExpression", "floats.xml", {{0x200, LE32(10)}}, "Knife", What::Value, 10.0},
    {"SwissKnifeReadOnly", "floats.xml", {}, "Knife", What::Access, Mode(RO)},
    {"IntSwissKnifeShiftOrHex",
     "floats.xml",
     {{0x200, LE32(10)}},
     "ShiftOr",
     What::Value,
     std::int64_t{163}},
    {"IntSwissKnifeOperators",
     "floats.xml",
     {{0x200, LE32(10)}},
     "Operators",
     What::Value,
     std::int64_t{101}},
    {"IntSwissKnifeTruncates", "floats.xml", {}, "Truncating", What::Value, std::int64_t{-3}},
    {"IntSwissKnifeLogicBitwise", "floats.xml", {}, "Logic", What::Value, std::int64_t{37}},
    {"SwissKnifeRounding", "floats.xml", {}, "Rounding", What::Value, 7.0},
    {"SwissKnifeTranscendental", "floats.xml", {}, "Transcendental", What::Value, 4.0},
    {"SwissKnifePi", "floats.xml", {}, "Pi", What::Value, 3.141592653589793},
    {"SwissKnifeConstantsEAndPi",
     "floats.xml",
     {},
     "Constants",
     What::Value,
     3.141592653589793 + 2.718281828459045},
    {"SwissKnifeHexLiteral", "floats.xml", {}, "HexFloat", What::Value, 17.5},
    {"SwissKnifeFloatDivision", "floats.xml", {}, "FloatDivision", What::Value, 3.5},
    // Booleans, enumerations, strings, registers
    {"BooleanOn", "misc.xml", {{0x100, LE32(5)}}, "Flag", What::Value, true},
    {"BooleanOff", "misc.xml", {{0x100, LE32(2)}}, "Flag", What::Value, false},
    {"EnumerationSymbolic", "misc.xml", {{0x108, LE32(1)}}, "Mode", What::Value, std::string("On")},
    {"EnumEntrySymbolicElement",
     "misc.xml",
     {{0x108, LE32(16)}},
     "Mode",
     What::Value,
     std::string("Sixteen")},
    {"StringLiteral", "misc.xml", {}, "Text", What::Value, std::string("hello")},
    {"StringRegStopsAtNul",
     "misc.xml",
     {{0x200, {'c', 'a', 'm', 0, 'x'}}},
     "Label",
     What::Value,
     std::string("cam")},
    {"RegisterBytes",
     "misc.xml",
     {{0x300, {1, 2, 0xAB, 4}}},
     "Raw",
     What::Value,
     std::string("0x0102ab04")},
    // Schema 1.0 ROM kinds: 4-byte big-endian words, read-only but for the feature lock
    {"ConfRom", "misc.xml", {{0x500, {0, 0, 1, 2}}}, "Rom", What::Value, std::int64_t{0x0102}},
    {"IntKey",
     "misc.xml",
     {{0x504, {0x10, 0, 0, 0}}},
     "Key",
     What::Value,
     std::int64_t{0x10000000}},
    {"TextDesc",
     "misc.xml",
     {{0x510, {'V', 'e', 'n', 0}}},
     "Vendor",
     What::Value,
     std::string("Ven")},
    {"SmartFeature", "misc.xml", {{0x530, {0, 0, 0, 7}}}, "Smart", What::Value, std::int64_t{7}},
    {"ConfRomReadOnly", "misc.xml", {}, "Rom", What::Access, Mode(RO)},
    {"AdvFeatureLockWritable", "misc.xml", {}, "FeatureLock", What::Access, Mode(RW)},
    // Access-mode combination
    {"NotImplemented", "misc.xml", {}, "NotImplemented", What::Access, Mode(NI)},
    {"NotAvailable", "misc.xml", {}, "NotAvailable", What::Access, Mode(NA)},
    {"Locked", "misc.xml", {}, "Locked", What::Access, Mode(RO)},
    {"ImposedReadOnly", "misc.xml", {}, "ImposedRO", What::Access, Mode(RO)},
    {"ImposedWriteOnlyOnReadOnly", "misc.xml", {}, "ImposedWOOnRO", What::Access, Mode(NA)},
    {"PValueWriteOnly", "misc.xml", {}, "OnWO", What::Access, Mode(WO)},
    {"SwissKnifeOverWriteOnly", "misc.xml", {}, "KnifeOnWO", What::Access, Mode(NA)},
    {"NodeWithoutValue", "misc.xml", {}, "WithoutValue", What::Access, Mode(NA)},
    {"LiteralIsReadWrite", "misc.xml", {}, "Grouped", What::Access, Mode(RW)},
    {"EntryNotAvailable", "misc.xml", {}, "EnumEntry_Mode_Auto", What::Access, Mode(NA)},
    {"CategoryReadOnly", "misc.xml", {}, "Root", What::Access, Mode(RO)},
};

class ReadConstruct : public ::testing::TestWithParam<ReadRow> {};

TEST_P(ReadConstruct, GivesExactValue) {
  const ReadRow& row = GetParam();
  Loaded map(row.fixture, row.image);
  Expected actual = Read(map.Must(row.node), row.what);
  ASSERT_EQ(actual.index(), row.expected.index()) << "kind of result";
  if (std::holds_alternative<double>(row.expected))
    EXPECT_DOUBLE_EQ(std::get<double>(actual), std::get<double>(row.expected));
  else
    EXPECT_EQ(actual, row.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadConstruct, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- writes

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
    {"SwissKnifeIsReadOnly", "floats.xml", {}, "Knife", 1.0, Failure::Access, {0, {}}},
    {"FloatAboveMax", "floats.xml", {}, "FloatLiteral", 11.0, Failure::Range, {0, {}}},
};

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

// ---------------------------------------------------------------- the rest of the interfaces

TEST(Constructs, WrittenValueReadsBackThroughCache) {
  Loaded map("integers.xml", {});
  CIntegerPtr value = map.Node("ViaPValue");
  value->SetValue(77);
  int reads = map.port.reads;
  EXPECT_EQ(value->GetValue(), 77);
  EXPECT_EQ(map.port.reads, reads) << "write-through cache serves the read";
  EXPECT_EQ(value->GetValue(false, true), 77);
  EXPECT_EQ(map.port.reads, reads + 1) << "IgnoreCache reads the device";
}

struct CachingRow {
  const char* mode;
  int readsAfterTwoReads;      // device reads for two reads in a row
  int readsAfterWriteAndRead;  // device reads for a write followed by a read
};

class Caching : public ::testing::TestWithParam<CachingRow> {};

TEST_P(Caching, DecidesWhatReachesTheDevice) {
  const CachingRow& row = GetParam();
  genapi_test::LoadedMap map(genapi_test::Describe(
      std::string(
          "<IntReg Name=\"R\"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Cachable>") +
      row.mode + "</Cachable></IntReg>"));
  CIntegerPtr reg = map.Node("R");
  reg->GetValue();
  reg->GetValue();
  EXPECT_EQ(map.port.reads, row.readsAfterTwoReads);
  map.port.reads = 0;
  reg->SetValue(3);
  EXPECT_EQ(reg->GetValue(), 3);
  EXPECT_EQ(map.port.reads, row.readsAfterWriteAndRead);
}

INSTANTIATE_TEST_SUITE_P(Modes, Caching,
                         ::testing::Values(CachingRow{"WriteThrough", 1, 0},
                                           CachingRow{"WriteAround", 1, 1},
                                           CachingRow{"NoCache", 2, 1}),
                         [](const auto& info) { return std::string(info.param.mode); });

TEST(Constructs, IndexedLiteralTakesWrites) {
  Loaded map("integers.xml", {});
  CIntegerPtr selector = map.Node("Selector");
  CIntegerPtr indexed = map.Node("Indexed");
  selector->SetValue(0);
  EXPECT_EQ(indexed->GetValue(), 100);
  indexed->SetValue(55);
  EXPECT_EQ(indexed->GetValue(), 55);
  selector->SetValue(1);
  indexed->SetValue(-7);  // writes through to the node of index 1
  EXPECT_EQ(CIntegerPtr(map.Node("Literal"))->GetValue(), -7);
}

TEST(Constructs, ValueCopyIsWrittenAlong) {
  Loaded map("integers.xml", {});
  CIntegerPtr(map.Node("CopySource"))->SetValue(12);
  EXPECT_EQ(CIntegerPtr(map.Node("CopyTarget"))->GetValue(), 12);
}

TEST(Constructs, CommandIsDoneWhenRegisterClears) {
  Loaded map("misc.xml", {});
  CCommandPtr start = map.Node("Start");
  start->Execute();
  EXPECT_FALSE(start->IsDone());
  std::uint8_t zero[4] = {};
  map.port.Poke(0x104, zero, 4);
  EXPECT_TRUE(start->IsDone());
}

TEST(Constructs, EnumerationEntriesAndSymbolics) {
  Loaded map("misc.xml", {{0x108, LE32(1)}});
  CEnumerationPtr mode = map.Node("Mode");
  NodeList_t entries;
  mode->GetEntries(entries);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0]->GetName(), "EnumEntry_Mode_Off");
  EXPECT_EQ(entries[0]->GetDisplayName(), "Off");
  EXPECT_EQ(entries[1]->GetDisplayName(), "Switched on");
  StringList_t symbolics;
  mode->GetSymbolics(symbolics);
  EXPECT_EQ(symbolics, (StringList_t{"Off", "On", "Sixteen"}));
  EXPECT_EQ(mode->GetCurrentEntry()->GetSymbolic(), "On");
  EXPECT_EQ(mode->GetEntryByName("Sixteen")->GetValue(), 16);
  EXPECT_EQ(mode->GetEntryByName("Nope"), nullptr);
  EXPECT_EQ(mode->GetEntry(2)->GetSymbolic(), "Auto");
  mode->SetIntValue(16);
  EXPECT_EQ(mode->GetIntValue(), 16);
  EXPECT_THROW(mode->SetIntValue(3), GenICam::OutOfRangeException);
}

TEST(Constructs, CategoryListsDefinedValueFeatures) {
  Loaded map("misc.xml", {});
  CCategoryPtr root = map.Node("Root");
  FeatureList_t features;
  root->GetFeatures(features);
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0]->GetNode()->GetName(), "Flag");
  EXPECT_EQ(features[1]->GetNode()->GetName(), "Mode");
  NodeList_t parents;
  map.Node("Flag")->GetParents(parents);
  ASSERT_EQ(parents.size(), 1u);
  EXPECT_EQ(parents[0]->GetName(), "Root");
  EXPECT_TRUE(map.Node("Flag")->IsFeature());
}

TEST(Constructs, TextsAndFlags) {
  Loaded map("misc.xml", {});
  INode* node = map.Node("Described");
  EXPECT_EQ(node->GetToolTip(), "A tip");
  EXPECT_EQ(node->GetDescription(), "A description");
  EXPECT_EQ(node->GetDisplayName(), "Nice name");
  EXPECT_EQ(node->GetVisibility(), Guru);
  EXPECT_EQ(node->GetEventID(), "9001");
  EXPECT_TRUE(node->IsDeprecated());
  EXPECT_TRUE(node->IsStreamable());
  EXPECT_EQ(node->GetDocuURL(), "http://example.invalid/doc");
  EXPECT_EQ(node->GetNameSpace(), Standard);
  EXPECT_EQ(node->GetName(true), "Std::Described");
  EXPECT_EQ(map.Node("Grouped")->GetName(true), "Cust::Grouped");
  EXPECT_EQ(map.map._GetNode("Std::Described"), node);
  EXPECT_EQ(map.Node("Skipped"), nullptr) << "unknown elements are no nodes";
  EXPECT_EQ(map.Node("Grouped")->GetDisplayName(), "Grouped");
}

TEST(Constructs, PropertiesAsWritten) {
  Loaded map("integers.xml", {});
  gcstring value, attribute;
  INode* node = map.Node("ViaPValue");
  EXPECT_TRUE(node->GetProperty("Unit", value, attribute));
  EXPECT_EQ(value, "px");
  EXPECT_TRUE(node->GetProperty("Representation", value, attribute));
  EXPECT_EQ(value, "HexNumber");
  EXPECT_TRUE(node->GetProperty("pValue", value, attribute));
  EXPECT_EQ(value, "U32LE");
  EXPECT_FALSE(map.Node("Literal")->GetProperty("Unit", value, attribute));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(map.Node("IndexedReg")->GetProperty("pIndex", value, attribute));
  EXPECT_EQ(value, "Selector");
  EXPECT_EQ(attribute, "Offset=0x10");
  // A StructEntry has the StructReg's elements too.
  EXPECT_TRUE(map.Node("StructLow")->GetProperty("Address", value, attribute));
  EXPECT_EQ(value, "0x700");
  EXPECT_EQ(CIntegerPtr(node)->GetUnit(), "px");
  EXPECT_EQ(CIntegerPtr(node)->GetRepresentation(), HexNumber);
}

TEST(Constructs, FloatDisplay) {
  Loaded map("floats.xml", {});
  CFloatPtr value = map.Node("FloatLiteral");
  EXPECT_EQ(value->GetDisplayNotation(), fnFixed);
  EXPECT_EQ(value->GetDisplayPrecision(), 3);
  EXPECT_EQ(value->GetUnit(), "ms");
  EXPECT_TRUE(value->HasInc());
  EXPECT_FALSE(CFloatPtr(map.Node("Gain"))->HasInc());
}

TEST(Constructs, RegisterBytesAndLength) {
  Loaded map("misc.xml", {{0x300, {9, 8, 7, 6}}});
  CRegisterPtr raw = map.Node("Raw");
  EXPECT_EQ(raw->GetLength(), 4);
  EXPECT_EQ(raw->GetAddress(), 0x300);
  std::uint8_t bytes[4] = {};
  raw->Get(bytes, 4);
  EXPECT_EQ(bytes[0], 9);
  EXPECT_EQ(bytes[3], 6);
  EXPECT_THROW(raw->Get(bytes, 3), GenICam::InvalidArgumentException);
}

}  // namespace

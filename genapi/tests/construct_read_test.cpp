// One row per description construct read: a small description from fixtures/, a register
// image in, the exact value out.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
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

// Expected where an integer converter's slope cannot order its two mapped ends, as in
// "VaryingTableMin" and "UnstatedConstantMin". The float rows of the same kind use -DBL_MAX;
// DBL_MIN would be wrong there, being the smallest positive normal double.
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// The matching upper end, used by "VaryingTableMax" and "UnstatedConstantMax".
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Chooses the one getter a row exercises. Min, Max and Inc have an effect just for integer and
// float nodes; for the other kinds Read ignores the choice and returns the value, so a Min row on
// a boolean would quietly test its value.
enum class What { Value, Min, Max, Inc, Access };
using Expected = std::variant<std::int64_t, double, bool, std::string>;

// One test case. Everything a row needs is held by the row itself, so rows can be added, moved or
// removed without touching another.
struct ReadRow {
  // Becomes the last part of the test's name, so gtest requires it to be unique in the table and
  // made of letters, digits and underscores. A space or a hyphen is refused when the tests are
  // registered.
  const char* label;
  const char* fixture;
  // Address and bytes pairs, with the bytes in address order. {0x100, {0x78, 0x56, 0x34, 0x12}}
  // read by the little-endian "U32LE" gives 0x12345678, while the big-endian "U32BE" needs 12 34
  // 56 78 at 0x104 for the same number. Rows that test literals, bounds or access modes mostly
  // leave the list empty.
  std::vector<Poke> image;
  // Looked up when the test runs, so a misspelt name shows up as a failing row and not as a build
  // error.
  const char* node;
  What what;
  // The alternative held here is part of the expectation, because the test compares the kind
  // before the value. That is why rows spell out std::int64_t{...} and std::string(...): a bare
  // integer can be ambiguous between the alternatives, and under the older variant conversion
  // rules a string literal turns into bool.
  Expected expected;
};

// Tries the interfaces in a fixed order and lets the first one the node offers decide which
// alternative comes back. The order matters: a node that offers both a number or text interface
// and the raw register one must be caught before the register branch, or its value would come back
// as hex text. Assigning a node without the interface leaves the smart pointer empty, which sends
// control on to the next test.
Expected Read(INode& node, What what) {
  // Comes before the interface tests because the access mode can be asked of nodes that have no
  // value to read, such as the category "Root" or a node that is NI or NA. The enum is cast to
  // std::int64_t so that it lands in the integer alternative, which the Mode(...) side of the row
  // must hold too.
  if (what == What::Access) return static_cast<std::int64_t>(node.GetAccessMode());
  if (CIntegerPtr i = &node) {
    // Access has already returned, so the default branch can stand for Value alone.
    switch (what) {
      case What::Min:
        // A signed bit field takes its lower bound from its width: "SignedField" has minimum -8,
        // which is four bits in two's complement, so the nibble 0xE of its image reads as 14 - 16
        // = -2.
        return i->GetMin();
      case What::Max:
        // Bounds can exceed 32 bits. "Offset" maps a raw 10 to -80 and a raw 0 to -100, that is 2
        // * raw - 100, so the raw maximum 4294967295 gives 8589934490.
        return i->GetMax();
      case What::Inc:
        // For an indexed node this is the increment of the node the index selects, 2 for "Indexed"
        // in derived.xml.
        return i->GetInc();
      default:
        // For a masked register the value is the field shifted down to bit 0. The "FieldLE" image
        // A5 3C is the little-endian word 0x3CA5; dropping its low four bits and keeping eight
        // gives 0xCA. "DynLength" shows a length in use: of the bytes 1, 2, 0xFF just the first
        // two count, giving 0x0201.
        return i->GetValue();
    }
  }
  if (CFloatPtr f = &node) {
    switch (what) {
      case What::Min:
        // A falling converter swaps the ends. "Inverse" maps a raw 5 to 995, that is 1000 - raw,
        // so its minimum 745 comes from the raw maximum 255 and its maximum 1000 from raw 0.
        return f->GetMin();
      case What::Max:
        // "Gain" divides by four, a raw 10 reading as 2.5, so its maximum is 4294967295.0 / 4. The
        // row writes the division out with a double operand; integer division would lose the .75.
        return f->GetMax();
      case What::Inc:
        // HasInc is not asked first, so an Inc row should name a float that has an increment.
        // "OverPlain" and "OverStepped" take theirs, 1 and 2, from the integers beneath them.
        return f->GetInc();
      default:
        // Float registers are checked by bit pattern. The "F32LE" bytes 00 00 C0 3F form
        // 0x3FC00000, which is 1.5 in IEEE single precision. The "F64BE" bytes starting C0 02 hold
        // a set sign bit, exponent 1 and fraction 0.125, so -(1.125 * 2) = -2.25.
        return f->GetValue();
    }
  }
  // The two rows on "Flag" show that non-zero is not the same as true: a register holding 5 reads
  // as true, one holding 2 as false.
  if (CBooleanPtr b = &node) return b->GetValue();
  // The first star unwraps the smart pointer and the second is the enumeration's own operator,
  // which gives the current symbolic name. With 16 in its register "Mode" reads "Sixteen", the
  // entry's symbolic and not the number.
  if (CEnumerationPtr e = &node) return std::string(**e);
  // The text ends at the first NUL: the bytes c, a, m, 0, x read as "cam", with the x dropped.
  if (CStringPtr s = &node) return std::string(s->GetValue());
  // Reached just by nodes that offer none of the interfaces above. The text is lower-case hex in
  // address order with no byte swap, so 1, 2, 0xAB, 4 becomes "0x0102ab04".
  if (CRegisterPtr r = &node) return std::string(r->ToString());
  // A node of any other kind, asked for something other than Access, ends here. gtest reports the
  // exception as a failure of that row, so a badly chosen node cannot pass unnoticed.
  throw std::runtime_error("unreadable kind");
}

// Rows may reuse an address or a node freely, since each test loads its own map: "FieldLE" and
// "BitLE" read the same bytes at 0x120. Bounds rows state what the range is derived from, so a
// change in a fixture's register length or mask has to be followed here. Access rows give the
// combined result, not the node's own setting: imposing write-only on something read-only leaves
// no access at all, hence NA for "ImposedWOOnRO", while a missing implementation outranks missing
// availability and gives NI.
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
    // Converter bounds: the type's extremes where the slope cannot order the mapped ends
    {"VaryingTableMin", "converters.xml", {}, "Table", What::Min, kInt64Min},
    {"VaryingTableMax", "converters.xml", {}, "Table", What::Max, kInt64Max},
    {"UnstatedConstantMin", "converters.xml", {}, "Constant", What::Min, kInt64Min},
    {"UnstatedConstantMax", "converters.xml", {}, "Constant", What::Max, kInt64Max},
    {"FloatVaryingMin", "converters.xml", {}, "FloatVarying", What::Min, -DBL_MAX},
    {"FloatVaryingMax", "converters.xml", {}, "FloatVarying", What::Max, DBL_MAX},
    {"UnstatedFallingMin", "converters.xml", {}, "FallingUnstated", What::Min, 745.0},
    {"UnstatedFallingMax", "converters.xml", {}, "FallingUnstated", What::Max, 1000.0},
    {"ContradictedSlopeMin", "converters.xml", {}, "Contradicted", What::Min, -DBL_MAX},
    {"ContradictedSlopeMax", "converters.xml", {}, "Contradicted", What::Max, DBL_MAX},
    {"LinearConverterInc", "converters.xml", {}, "Megabytes", What::Inc, 1.0 / (1024 * 1024)},
    {"LinearConverterMax", "converters.xml", {}, "Megabytes", What::Max, 1024.0},
    // Value copies through converters
    {"CopyThroughVaryingMin", "converters.xml", {}, "Splitter", What::Min, std::int64_t{0}},
    {"CopyThroughVaryingMax",
     "converters.xml",
     {},
     "Splitter",
     What::Max,
     std::int64_t{0xFFFFFFFF}},
    {"CopyThroughMonotonicMax",
     "converters.xml",
     {},
     "MonotonicCopy",
     What::Max,
     std::int64_t{510}},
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
    // Bounds and increment of the value node the index selects
    {"IndexedMin", "derived.xml", {}, "Indexed", What::Min, std::int64_t{2}},
    {"IndexedMax", "derived.xml", {}, "Indexed", What::Max, std::int64_t{64}},
    {"IndexedInc", "derived.xml", {}, "Indexed", What::Inc, std::int64_t{2}},
    {"FloatIndexedMin", "derived.xml", {}, "FloatIndexed", What::Min, -2.5},
    {"FloatIndexedMax", "derived.xml", {}, "FloatIndexed", What::Max, 7.5},
    {"FloatIndexedInc", "derived.xml", {}, "FloatIndexed", What::Inc, 0.5},
    // Float registers and floats over integers
    {"SingleFloatRegMax", "derived.xml", {}, "Single", What::Max, double{FLT_MAX}},
    {"SingleFloatRegMin", "derived.xml", {}, "Single", What::Min, double{-FLT_MAX}},
    {"DoubleFloatRegMax", "derived.xml", {}, "Double", What::Max, DBL_MAX},
    {"FloatOverIntegerInc", "derived.xml", {}, "OverPlain", What::Inc, 1.0},
    {"FloatOverSteppedInc", "derived.xml", {}, "OverStepped", What::Inc, 2.0},
    // Entries sharing a value: the last implemented one names it
    {"DuplicateEntryValue",
     "derived.xml",
     {{0x120, LE32(1)}},
     "Twice",
     What::Value,
     std::string("Second")},
    // Access modes derived from what a node stands on
    {"EnumNoEntryImplemented", "derived.xml", {}, "NoneImplemented", What::Access, Mode(NI)},
    {"EnumNoEntryAvailable", "derived.xml", {}, "NoneAvailable", What::Access, Mode(NA)},
    {"EnumSomeEntry", "derived.xml", {}, "Twice", What::Access, Mode(RW)},
    {"CategoryEmpty", "derived.xml", {}, "Empty", What::Access, Mode(NI)},
    {"CategoryOnlyNotImplemented", "derived.xml", {}, "OnlyNotImpl", What::Access, Mode(NI)},
    {"CategoryNestedInCycle", "derived.xml", {}, "Loop", What::Access, Mode(RO)},
    {"VariableNotImplemented", "derived.xml", {}, "VariableNotImpl", What::Access, Mode(NI)},
    {"VariableNotAvailable", "derived.xml", {}, "VariableNotAvail", What::Access, Mode(NA)},
    {"IndexNotImplemented", "derived.xml", {}, "IndexNotImpl", What::Access, Mode(NI)},
    {"AvailabilityNotImplemented", "derived.xml", {}, "AvailNotImpl", What::Access, Mode(NI)},
    {"PValueNotImplemented", "derived.xml", {}, "ValueNotImpl", What::Access, Mode(NI)},
    {"PValueNotAvailable", "derived.xml", {}, "ValueNotAvail", What::Access, Mode(NA)},
    // Undefined references answer instead of raising
    {"AvailabilityUndefined", "derived.xml", {}, "AvailUndefined", What::Access, Mode(NA)},
    {"ImplementedUndefined", "derived.xml", {}, "ImplUndefined", What::Access, Mode(NI)},
    {"PValueUndefined", "derived.xml", {}, "ValueUndefined", What::Access, Mode(NI)},
    {"StringPValueUndefined", "derived.xml", {}, "TextUndefined", What::Access, Mode(NI)},
    {"StringWithoutValue", "derived.xml", {}, "NoText", What::Access, Mode(NA)},
    {"StringEmptyValue", "derived.xml", {}, "EmptyText", What::Access, Mode(RW)},
    // Implemented before available: NI when anything stands on a never
    {"UnavailableEnumOfNoEntry",
     "access_rules.xml",
     {},
     "UnavailableOfNone",
     What::Access,
     Mode(NI)},
    {"CategoryOverUnavailableNI",
     "access_rules.xml",
     {},
     "OverUnavailableOfNone",
     What::Access,
     Mode(NI)},
    {"UnavailableOverNotImplemented",
     "access_rules.xml",
     {},
     "UnavailableOverNotImpl",
     What::Access,
     Mode(NI)},
    {"NAVariableNIValue",
     "access_rules.xml",
     {},
     "UnavailableVariableNotImplValue",
     What::Access,
     Mode(NI)},
    {"NACommandValueNIValue",
     "access_rules.xml",
     {},
     "UnavailableCommandNotImplValue",
     What::Access,
     Mode(NI)},
    {"NAPortNIAddress",
     "access_rules.xml",
     {},
     "UnavailablePortNotImplAddress",
     What::Access,
     Mode(NI)},
    {"UnreadableImplementedFlag", "access_rules.xml", {}, "UnreadableFlag", What::Access, Mode(NA)},
    {"NeverImplementedFlag", "access_rules.xml", {}, "NeverFlag", What::Access, Mode(NI)},
    // Value copies narrow the range to what every copy takes
    {"CopyNarrowsMin", "derived.xml", {}, "Copying", What::Min, std::int64_t{10}},
    {"CopyNarrowsMax", "derived.xml", {}, "Copying", What::Max, std::int64_t{50}},
    {"CopyNarrowsFloatMin", "derived.xml", {}, "FloatCopying", What::Min, 10.0},
    {"CopyKeepsNarrowerFloatMax", "derived.xml", {}, "FloatCopying", What::Max, 7.5},
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as ReadRow.
// Without it a failure would print the row as raw bytes, pointers included.
void PrintTo(const ReadRow& row, std::ostream* os) {
  *os << row.label;
}

// Holds no state of its own; it just ties the row type to the parameterized test.
class ReadConstruct : public ::testing::TestWithParam<ReadRow> {};

// Runs once for each row: load, read one thing, compare the kind, then compare the value.
TEST_P(ReadConstruct, GivesExactValue) {
  const ReadRow& row = GetParam();
  // A new map for each row means no cached value, selector setting or register content carries
  // over from another row, so the tests can run alone or in any order.
  Loaded map(row.fixture, row.image);
  // An exception thrown while reading fails this row and leaves the others to run.
  Expected actual = Read(map.Must(row.node), row.what);
  // Has to be fatal: std::get<double> below throws if the result holds another alternative. It
  // also catches a right number of the wrong kind, such as the integer 10 where "Knife" must give
  // 10.0.
  ASSERT_EQ(actual.index(), row.expected.index()) << "kind of result";
  // Doubles are compared to within four units in the last place, so that rounding in a sum such as
  // pi plus e does not fail a row. Integers, booleans and strings must match exactly.
  if (std::holds_alternative<double>(row.expected))
    EXPECT_DOUBLE_EQ(std::get<double>(actual), std::get<double>(row.expected));
  else
    EXPECT_EQ(actual, row.expected);
}

// Names each test after its label, for example Table/ReadConstruct.GivesExactValue/IntegerLiteral,
// so one row can be picked with a gtest filter. Without the lambda the tests would be numbered and
// their names would shift whenever a row is inserted.
INSTANTIATE_TEST_SUITE_P(Table, ReadConstruct, ::testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// The constructs that a table row does not capture: sequences of operations, entries,
// categories, texts and properties.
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

// Counts device reads around a write to show that the written value is served from the cache, and
// that the cache can still be bypassed.
TEST(Constructs, WrittenValueReadsBackThroughCache) {
  Loaded map("integers.xml", {});
  CIntegerPtr value = map.Node("ViaPValue");
  value->SetValue(77);
  // Taken after the write, so the checks below count just the reads caused by GetValue and not any
  // the write may have made.
  int reads = map.port.reads;
  EXPECT_EQ(value->GetValue(), 77);
  EXPECT_EQ(map.port.reads, reads) << "write-through cache serves the read";
  // The arguments are Verify and IgnoreCache, in that order; swapping them would turn on
  // verification and leave the cache in use.
  EXPECT_EQ(value->GetValue(false, true), 77);
  EXPECT_EQ(map.port.reads, reads + 1) << "IgnoreCache reads the device";
}

// One caching mode with the device reads it should cost in two short sequences. The mode string
// goes into the XML as it stands and also names the test, so it must be a valid Cachable value.
struct CachingRow {
  const char* mode;
  int readsAfterTwoReads;      // device reads for two reads in a row
  // Counted from zero after the first sequence, so it does not include the reads in the field
  // above.
  int readsAfterWriteAndRead;  // device reads for a write followed by a read
};

class Caching : public ::testing::TestWithParam<CachingRow> {};

// The two counts together tell the modes apart. WriteThrough and WriteAround both need one read
// for two reads in a row; the read after a write then costs nothing for the first and one for the
// second. NoCache goes to the device each time.
TEST_P(Caching, DecidesWhatReachesTheDevice) {
  const CachingRow& row = GetParam();
  // The description is built here instead of loaded from a fixture, so that the Cachable element
  // is the one thing that differs between rows.
  genapi_test::LoadedMap map(genapi_test::Describe(
      std::string(
          "<IntReg Name=\"R\"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Cachable>") +
      row.mode + "</Cachable></IntReg>"));
  CIntegerPtr reg = map.Node("R");
  reg->GetValue();
  reg->GetValue();
  EXPECT_EQ(map.port.reads, row.readsAfterTwoReads);
  // Resets just the counter. The cache keeps what the reads above put there, which matters for
  // WriteAround: the write has to drop that old value, or the next read would not return 3.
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

// Writing an indexed node changes whatever the index selects: its own literal for index 0, another
// node for index 1.
TEST(Constructs, IndexedLiteralTakesWrites) {
  Loaded map("integers.xml", {});
  CIntegerPtr selector = map.Node("Selector");
  CIntegerPtr indexed = map.Node("Indexed");
  // The selector has to be moved first, because as loaded "Indexed" reads -42 from "Literal" and
  // not the literal 100.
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

// Execute leaves the command's register set, and IsDone stays false until the device clears it.
TEST(Constructs, CommandIsDoneWhenRegisterClears) {
  Loaded map("misc.xml", {});
  CCommandPtr start = map.Node("Start");
  start->Execute();
  EXPECT_FALSE(start->IsDone());
  std::uint8_t zero[4] = {};
  // Changes the memory behind the map's back, as a device would. IsDone must therefore look at the
  // register again; an answer from the cache would stay false.
  map.port.Poke(0x104, zero, 4);
  EXPECT_TRUE(start->IsDone());
}

// Covers the lookups by position, name and value. "Auto" is the entry to watch: it is not
// available, so it is among the four entries but missing from the three symbolics.
TEST(Constructs, EnumerationEntriesAndSymbolics) {
  Loaded map("misc.xml", {{0x108, LE32(1)}});
  CEnumerationPtr mode = map.Node("Mode");
  NodeList_t entries;
  mode->GetEntries(entries);
  // Fatal because the lines below index into the list.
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
  // The argument is the entry's integer value, not its position, and the unavailable entry is
  // still found.
  EXPECT_EQ(mode->GetEntry(2)->GetSymbolic(), "Auto");
  mode->SetIntValue(16);
  EXPECT_EQ(mode->GetIntValue(), 16);
  // No entry has the value 3, so the write is refused even though the register could hold that
  // number.
  EXPECT_THROW(mode->SetIntValue(3), GenICam::OutOfRangeException);
}

TEST(Constructs, CategoryListsDefinedValueFeatures) {
  Loaded map("misc.xml", {});
  CCategoryPtr root = map.Node("Root");
  FeatureList_t features;
  root->GetFeatures(features);
  // Fatal, as the list is indexed next. The order checked is that of the features in the category.
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0]->GetNode()->GetName(), "Flag");
  EXPECT_EQ(features[1]->GetNode()->GetName(), "Mode");
  NodeList_t parents;
  // Follows the link the other way, from a feature back to the category that lists it.
  map.Node("Flag")->GetParents(parents);
  ASSERT_EQ(parents.size(), 1u);
  EXPECT_EQ(parents[0]->GetName(), "Root");
  EXPECT_TRUE(map.Node("Flag")->IsFeature());
}

// Checks the descriptive elements of a node, and what is used when they are absent.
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
  // The qualified name must lead to the same node object as the plain one, hence the pointer
  // comparison.
  EXPECT_EQ(map.map._GetNode("Std::Described"), node);
  EXPECT_EQ(map.Node("Skipped"), nullptr) << "unknown elements are no nodes";
  // Without a DisplayName element the node's own name is used.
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
  // The value still holds "U32LE" from the call before, so the check after this one shows that a
  // property that is not found clears the output.
  EXPECT_FALSE(map.Node("Literal")->GetProperty("Unit", value, attribute));
  EXPECT_EQ(value, "");
  EXPECT_TRUE(map.Node("IndexedReg")->GetProperty("pIndex", value, attribute));
  EXPECT_EQ(value, "Selector");
  // Attributes come back as name=value with the number as written, here 0x10 and not 16.
  EXPECT_EQ(attribute, "Offset=0x10");
  // A StructEntry has the StructReg's elements too.
  EXPECT_TRUE(map.Node("StructLow")->GetProperty("Address", value, attribute));
  EXPECT_EQ(value, "0x700");
  EXPECT_EQ(CIntegerPtr(node)->GetUnit(), "px");
  EXPECT_EQ(CIntegerPtr(node)->GetRepresentation(), HexNumber);
}

// The map keeps no parsed document: texts and properties come from its own copy of the
// description as written, so they must survive the caller's text, entities the parser
// decoded, CRLF line ends, a banner before the XML, and elements whose end is only followed
// by their parents' closing tags.
TEST(Constructs, TextsAndPropertiesOutliveTheParse) {
  // Declared outside the inner block so that it outlives the text it was loaded from.
  CNodeMapRef map;
  {
    std::string text =
        "Camera-7 (10.0.0.1)\r\n<?xml version=\"1.0\"?>\r\n"
        "<RegisterDescription ModelName=\"T\" VendorName=\"T\" StandardNameSpace=\"None\" "
        "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\">\r\n"
        "<Group Comment=\"g\">\r\n"
        "<Integer Name=\"Plain\"><ToolTip>Left\r\nright</ToolTip><Value>3</Value></Integer>\r\n"
        "<IntSwissKnife Name=\"Knife\"><ToolTip>A &amp; B &lt; C</ToolTip>\r\n"
        "  <pVariable Name=\"P\">Plain</pVariable><Formula>P &gt; 2 ? 10 : 20</Formula>"
        "</IntSwissKnife>\r\n</Group>\r\n"
        "<StructReg Comment=\"s\"><Address>0x10</Address><Length>4</Length>"
        "<AccessMode>RO</AccessMode><pPort>Device</pPort>"
        "<StructEntry Name=\"Low\"><Bit>0</Bit></StructEntry>"
        "<StructEntry Name=\"High\"><Bit>31</Bit></StructEntry></StructReg>\r\n"
        "<Port Name=\"Device\"/>\r\n"
        "<Integer Name=\"Last\" NameSpace=\"Standard\"><Value>1</Value>"
        "<Description>x&#x3E;y</Description></Integer></RegisterDescription>";
    map._LoadXMLFromString(text);
    // Overwrites the characters instead of relying on the string being freed. A map that still
    // pointed into this buffer would now read '#', where freed memory might happen to keep the old
    // text.
    text.assign(text.size(), '#');
  }
  INode* knife = map._GetNode("Knife");
  ASSERT_NE(knife, nullptr);
  EXPECT_EQ(knife->GetToolTip(), "A & B < C");
  // "P" stands for "Plain", whose value is 3, and 3 > 2 selects 10. The formula works just if its
  // &gt; was decoded.
  EXPECT_EQ(CIntegerPtr(knife)->GetValue(), 10);
  // An XML parser turns CRLF into a single LF, so the text holds no carriage return.
  EXPECT_EQ(map._GetNode("Plain")->GetToolTip(), "Left\nright");
  EXPECT_EQ(map._GetNode("Last")->GetDescription(), "x>y");

  struct Case {
    const char* node;
    const char* property;
    bool found;
    const char* value;
    const char* attributes;
  };
  // Each row asks for one property of one node. "Low" has no Value element and covers the failing
  // lookup, where both outputs must be empty.
  const Case cases[] = {
      {"Knife", "Formula", true, "P > 2 ? 10 : 20", ""},
      {"Knife", "pVariable", true, "Plain", "Name=P"},
      {"Knife", "ToolTip", true, "A & B < C", ""},
      {"Plain", "ToolTip", true, "Left\nright", ""},
      {"High", "Bit", true, "31", ""},
      {"High", "Address", true, "0x10", ""},  // the StructReg's
      {"Low", "Value", false, "", ""},
      {"Last", "Description", true, "x>y", ""},
      {"Last", "NameSpace", true, "Standard", ""},
      {"Device", "Name", true, "Device", ""},
  };
  for (const Case& c : cases) {
    // Adds node and property to any failure in the loop, which would otherwise not show which row
    // it came from.
    SCOPED_TRACE(std::string(c.node) + " " + c.property);
    gcstring value, attributes;
    INode* node = map._GetNode(c.node);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetProperty(c.property, value, attributes), c.found);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(attributes, c.attributes);
  }
  gcstring_vector names;
  map._GetNode("High")->GetPropertyNames(names);
  // Order counts: the entry's own name and elements come first, then those taken over from the
  // StructReg. Its Comment attribute is not among them.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()),
            (std::vector<std::string>{"Name", "Bit", "Address", "Length", "AccessMode", "pPort"}));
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

TEST(Constructs, ConverterIncrementOnlyWhenLinear) {
  Loaded map("converters.xml", {});
  EXPECT_TRUE(CFloatPtr(map.Node("Megabytes"))->HasInc());
  // The increment of a reciprocal's input gives steps of different size across its range, so no
  // single increment exists.
  EXPECT_FALSE(CFloatPtr(map.Node("Reciprocal"))->HasInc());
  EXPECT_EQ(CFloatPtr(map.Node("Reciprocal"))->GetIncMode(), noIncrement);
}

// An unverified write must not compute the bounds, since for this node that computation fails.
TEST(Constructs, UnverifiedConverterWriteNeedsNoBounds) {
  Loaded map("converters.xml", {});
  CIntegerPtr quotient = map.Node("Quotient");
  EXPECT_THROW(quotient->GetMin(), GenICam::GenericException);  // 100 / 0 at the low end
  // The false turns verification off. The converter gives 100 / 5 = 20, which the next line finds
  // in the register.
  EXPECT_NO_THROW(quotient->SetValue(5, false));
  EXPECT_EQ(map.port.Peek(0x104), 20);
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
  // The buffer length must equal the register's length; three bytes for a four-byte register is
  // refused, not cut short.
  EXPECT_THROW(raw->Get(bytes, 3), GenICam::InvalidArgumentException);
}

}  // namespace

namespace {

// Bounds, increment, unit and representation all follow the selected value node, not just the
// value.
TEST(Constructs, IndexedValueFollowsItsSelector) {
  Loaded map("derived.xml", {});
  CIntegerPtr indexed = map.Node("Indexed");
  EXPECT_EQ(indexed->GetUnit(), "us");
  EXPECT_EQ(indexed->GetRepresentation(), Logarithmic);
  // As loaded, the selector picks a node with range 2 to 64 and increment 2; index 0 has no entry
  // and falls to the default.
  CIntegerPtr(map.Node("Selector"))->SetValue(0);
  // The default value node now: its bounds, its (absent) unit and representation.
  EXPECT_EQ(indexed->GetMin(), 0);
  EXPECT_EQ(indexed->GetMax(), 10);
  EXPECT_EQ(indexed->GetInc(), 1);
  EXPECT_EQ(indexed->GetUnit(), "");
  EXPECT_EQ(indexed->GetRepresentation(), PureNumber);
  // One past the maximum of the node now selected, though well inside the range of the one before.
  EXPECT_THROW(indexed->SetValue(11), GenICam::OutOfRangeException);
}

TEST(Constructs, FloatIncrementFromItsSource) {
  Loaded map("derived.xml", {});
  EXPECT_TRUE(CFloatPtr(map.Node("OverPlain"))->HasInc());
  // A float register steps by no fixed amount; neither does a float over it.
  EXPECT_FALSE(CFloatPtr(map.Node("Double"))->HasInc());
  // 1e39 fits a double but exceeds the largest single, about 3.4e38, so it must be refused and not
  // stored as infinity.
  EXPECT_THROW(CFloatPtr(map.Node("Single"))->SetValue(1e39), GenICam::OutOfRangeException);
}

TEST(Constructs, EntryNamedInFullGetsThePrefixAgain) {
  // The entry's name is taken as written, like the reference engine does, even when it
  // already carries the prefix.
  Loaded map("derived.xml", {});
  EXPECT_EQ(map.Node("EnumEntry_Full_EnumEntry_Full_Open")->GetPrincipalInterfaceType(),
            intfIEnumEntry);
  // The name with a single prefix belongs to no node; here it is the entry's symbolic, as the last
  // check shows.
  EXPECT_EQ(map.Node("EnumEntry_Full_Open"), nullptr);
  CEnumerationPtr full = map.Node("Full");
  EXPECT_EQ(std::string(full->ToString()), "EnumEntry_Full_Open");
}

// Asking such nodes for their access mode gives NI or NA without an exception; reading or writing
// them raises one. The message must name both the node used and the undefined one it refers to.
TEST(Constructs, UndefinedInputRaisesWhenUsedNamingBoth) {
  Loaded map("derived.xml", {});
  for (const char* name : {"AvailUndefined", "ImplUndefined", "ValueUndefined"}) {
    try {
      CIntegerPtr(map.Node(name))->GetValue();
      // Reached just when the read did not throw. It records a failure without leaving the loop,
      // so the remaining names are still tried.
      ADD_FAILURE() << name << " read";
    } catch (const GenICam::RuntimeException& error) {
      std::string message = error.what();
      // The quotes are part of the search, so a longer name that merely contains this one does not
      // match.
      EXPECT_NE(message.find(std::string("'") + name + "'"), std::string::npos) << message;
      EXPECT_NE(message.find("'Ghost'"), std::string::npos) << message;
    }
  }
  EXPECT_THROW(CStringPtr(map.Node("TextUndefined"))->GetValue(), GenICam::RuntimeException);
  // This node refers to nothing undefined; it simply has no value and is NA, so the error is one
  // of access.
  EXPECT_THROW(CStringPtr(map.Node("NoText"))->SetValue("x"), GenICam::AccessException);
}

}  // namespace

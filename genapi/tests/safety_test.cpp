// Descriptions that would crash a careless engine: reference cycles, deep nesting, division by
// zero, shifts and bit numbers out of range, names never defined, malformed XML.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/Load.h"

using namespace GenApi;
using genapi_test::Describe;
using genapi_test::LoadedMap;

namespace {

std::string LoadError(const std::string& xml) {
  CNodeMapRef map;
  try {
    map._LoadXMLFromString(xml);
  } catch (const GenICam::RuntimeException& error) {
    return error.what();
  }
  return "";
}

std::string ReadError(LoadedMap& map, const char* node) {
  try {
    CIntegerPtr integer = map.Node(node);
    if (integer) {
      integer->GetValue();
    } else {
      CFloatPtr(map.Node(node))->GetValue();
    }
  } catch (const GenICam::GenericException& error) {
    return error.what();
  }
  return "";
}

struct LoadErrorRow {
  const char* label;
  std::string xml;
  std::vector<std::string> mentions;
};

const LoadErrorRow kLoadErrors[] = {
    {"CycleOfTwo",
     Describe("<Integer Name=\"A\"><pValue>B</pValue></Integer>\n"
              "<Integer Name=\"B\"><pValue>A</pValue></Integer>"),
     {"cycle", "A -> B -> A", "line"}},
    {"SelfReference",
     Describe("<Integer Name=\"A\"><pMax>A</pMax><Value>1</Value></Integer>"),
     {"cycle", "A -> A"}},
    {"CycleThroughFormulaAndAvailability",
     Describe("<IntSwissKnife Name=\"K\"><pVariable "
              "Name=\"X\">I</pVariable><Formula>X</Formula></IntSwissKnife>\n"
              "<Integer Name=\"I\"><Value>1</Value><pIsAvailable>K</pIsAvailable></Integer>"),
     {"cycle", "K", "I"}},
    {"CycleThroughValueCopies",
     Describe("<Integer Name=\"A\"><Value>1</Value><pValueCopy>B</pValueCopy></Integer>\n"
              "<Integer Name=\"B\"><Value>1</Value><pValueCopy>A</pValueCopy></Integer>"),
     {"cycle"}},
    {"MalformedXmlLine",
     "<RegisterDescription>\n<Integer Name=\"A\">\n<Value>1</Value>\n</Float>\n",
     {"Malformed", "line 4"}},
    {"NotXml", "this is not a description", {"Malformed"}},
    {"Empty", "", {"Malformed"}},
    {"WrongRoot", "<?xml version=\"1.0\"?>\n<Html/>", {"RegisterDescription", "Html"}},
    {"DuplicateName",
     Describe("<Integer Name=\"A\"><Value>1</Value></Integer>\n<Float "
              "Name=\"A\"><Value>1</Value></Float>"),
     {"'A'", "twice", "lines"}},
    {"NodeWithoutName",
     Describe("<Integer><Value>1</Value></Integer>"),
     {"without a Name", "line"}},
    {"BadNumber",
     Describe("<IntReg Name=\"R\"><Address>zero</Address><Length>4</Length></IntReg>"),
     {"'R'", "Address", "zero", "line 3"}},
};

void PrintTo(const LoadErrorRow& row, std::ostream* os) {
  *os << row.label;
}

class LoadErrors : public ::testing::TestWithParam<LoadErrorRow> {};

TEST_P(LoadErrors, AreReportedAtLoad) {
  std::string message = LoadError(GetParam().xml);
  ASSERT_NE(message, "") << "loaded without error";
  for (const std::string& part : GetParam().mentions)
    EXPECT_NE(message.find(part), std::string::npos) << message << " lacks " << part;
}

INSTANTIATE_TEST_SUITE_P(Table, LoadErrors, ::testing::ValuesIn(kLoadErrors),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Safety, MalformedLineCountsFromCallersText) {
  // A banner line before the declaration still counts.
  std::string message =
      LoadError("Camera 1 (10.0.0.1)\n<?xml version=\"1.0\"?>\n<RegisterDescription>\n<A>\n</B>\n");
  EXPECT_NE(message.find("line 5"), std::string::npos) << message;
}

TEST(Safety, TextBeforeTheXmlIsSkippedAndLinesStillCount) {
  // Where parsing starts decides whether the load succeeds at all; the line of the malformed
  // element shows that the skipped text is still counted.
  const struct {
    const char* label;
    const char* text;
    const char* line;
  } cases[] = {
      {"banner, no declaration", "Camera 1\n<RegisterDescription>\n<A>\n</B>\n", "line 4"},
      {"comment before the declaration",
       "Camera 1\n<!-- notes -->\n<?xml version=\"1.0\"?>\n<RegisterDescription>\n<A>\n</B>\n",
       "line 6"},
  };
  for (const auto& c : cases) {
    std::string message = LoadError(c.text);
    EXPECT_NE(message.find("Malformed"), std::string::npos) << c.label << ": " << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << c.label << ": " << message;
  }
}

std::string Chain(int length) {
  std::string body = "<Integer Name=\"N0\"><Value>5</Value></Integer>\n";
  for (int i = 1; i < length; ++i)
    body += "<Integer Name=\"N" + std::to_string(i) + "\"><pValue>N" + std::to_string(i - 1) +
            "</pValue></Integer>\n";
  return Describe(body);
}

TEST(Safety, DeepNestingIsRefusedAtLoad) {
  std::string message = LoadError(Chain(5000));
  EXPECT_NE(message.find("deeper than"), std::string::npos) << message;
}

TEST(Safety, LongChainWithinLimitEvaluates) {
  LoadedMap map(Chain(200));
  EXPECT_EQ(CIntegerPtr(map.Node("N199"))->GetValue(), 5);
}

TEST(Safety, IntegerDivisionByZeroRaisesNamingTheNode) {
  LoadedMap map(
      Describe("<Integer Name=\"Zero\"><Value>0</Value></Integer>\n"
               "<IntSwissKnife Name=\"Ratio\"><pVariable Name=\"D\">Zero</pVariable><Formula>10 / "
               "D</Formula></IntSwissKnife>\n"
               "<IntConverter Name=\"Conv\"><pVariable "
               "Name=\"D\">Zero</pVariable><FormulaTo>FROM</FormulaTo>"
               "<FormulaFrom>TO % D</FormulaFrom><pValue>Zero</pValue></IntConverter>\n"
               "<SwissKnife Name=\"FloatRatio\"><pVariable Name=\"D\">Zero</pVariable><Formula>1 / "
               "D</Formula></SwissKnife>"));
  std::string message = ReadError(map, "Ratio");
  EXPECT_NE(message.find("'Ratio'"), std::string::npos) << message;
  EXPECT_NE(message.find("division"), std::string::npos) << message;
  EXPECT_NE(ReadError(map, "Conv").find("'Conv'"), std::string::npos);
  // Floating arithmetic has an answer for it.
  EXPECT_TRUE(std::isinf(CFloatPtr(map.Node("FloatRatio"))->GetValue()));
}

TEST(Safety, OverflowingShiftsGiveAValue) {
  LoadedMap map(Describe(
      "<IntSwissKnife Name=\"Left\"><Formula>1 &lt;&lt; 70</Formula></IntSwissKnife>\n"
      "<IntSwissKnife Name=\"Right\"><Formula>(0 - 1) &gt;&gt; 200</Formula></IntSwissKnife>\n"
      "<IntSwissKnife Name=\"Negative\"><Formula>1 &lt;&lt; (0 - 1)</Formula></IntSwissKnife>"));
  for (const char* name : {"Left", "Right", "Negative"})
    EXPECT_NO_THROW(CIntegerPtr(map.Node(name))->GetValue()) << name;
}

TEST(Safety, BitsAndLengthsOutsideTheRegisterRaise) {
  LoadedMap map(
      Describe("<MaskedIntReg "
               "Name=\"FarBit\"><Address>0</Address><Length>4</Length><AccessMode>RW</AccessMode>"
               "<pPort>Device</pPort><LSB>70</LSB><MSB>75</MSB></MaskedIntReg>\n"
               "<IntReg "
               "Name=\"TooLong\"><Address>0</Address><Length>9</Length><AccessMode>RW</"
               "AccessMode><pPort>Device</pPort></IntReg>\n"
               "<Integer Name=\"Huge\"><Value>0x10000000000</Value></Integer>\n"
               "<Integer Name=\"Negative\"><Value>-4</Value></Integer>\n"
               "<StringReg "
               "Name=\"HugeText\"><Address>0</Address><pLength>Huge</pLength><AccessMode>RW</"
               "AccessMode><pPort>Device</pPort></StringReg>\n"
               "<Register "
               "Name=\"NegativeRaw\"><Address>0</Address><pLength>Negative</"
               "pLength><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>"));
  EXPECT_NE(ReadError(map, "FarBit").find("outside"), std::string::npos);
  EXPECT_THROW(CIntegerPtr(map.Node("FarBit"))->SetValue(1), GenICam::RuntimeException);
  EXPECT_NE(ReadError(map, "TooLong").find("1 to 8 bytes"), std::string::npos);
  EXPECT_THROW(CStringPtr(map.Node("HugeText"))->GetValue(), GenICam::RuntimeException);
  EXPECT_THROW(CRegisterPtr(map.Node("NegativeRaw"))->ToString(), GenICam::RuntimeException);
  EXPECT_EQ(map.port.reads, 0) << "nothing is read for an impossible register";
}

TEST(Safety, UndefinedNameRaisesNamingBoth) {
  // Real descriptions reference names they never define; the rest of such a file works.
  LoadedMap map(Describe(
      "<IntSwissKnife Name=\"Knife\"><pVariable "
      "Name=\"X\">Ghost</pVariable><Formula>X</Formula></IntSwissKnife>\n"
      "<IntReg "
      "Name=\"Orphan\"><Address>0</Address><Length>4</Length><AccessMode>RW</"
      "AccessMode><pPort>NoSuchPort</pPort></IntReg>\n"
      "<Integer Name=\"Fine\"><Value>3</Value><pInvalidator>Phantom</pInvalidator></Integer>\n"
      "<Category Name=\"Root\"><pFeature>Fine</pFeature><pFeature>Missing</pFeature></Category>"));
  // Asking for the access mode answers; reading says what is missing.
  for (auto [node, missing] : {std::pair{"Knife", "Ghost"}, std::pair{"Orphan", "NoSuchPort"}}) {
    EXPECT_EQ(map.Node(node)->GetAccessMode(), NI) << node;
    std::string message = ReadError(map, node);
    EXPECT_NE(message.find(std::string("'") + node + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(std::string("'") + missing + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("not defined"), std::string::npos) << message;
  }
  EXPECT_EQ(CIntegerPtr(map.Node("Fine"))->GetValue(), 3);
}

// Formulas are compiled when first used: a broken one loads, and each read of its node says
// what is wrong, the first as every later one, without touching the node's other formulas.
TEST(Safety, FormulaThatDoesNotCompileFailsWhenUsed) {
  LoadedMap map(
      Describe("<IntSwissKnife Name=\"Broken\"><Formula>1 + * 2</Formula></IntSwissKnife>\n"
               "<IntSwissKnife Name=\"Unknown\"><Formula>NOPE + 1</Formula></IntSwissKnife>\n"
               "<IntSwissKnife Name=\"Missing\"><Constant Name=\"C\">1</Constant></IntSwissKnife>\n"
               "<SwissKnife Name=\"Ahead\"><Expression Name=\"FIRST\">SECOND + 1</Expression>"
               "<Expression Name=\"SECOND\">2</Expression><Formula>FIRST</Formula></SwissKnife>\n"
               "<IntSwissKnife Name=\"BrokenExpression\"><Expression Name=\"E\">(1</Expression>"
               "<Formula>E</Formula></IntSwissKnife>\n"
               "<IntConverter Name=\"HalfBroken\"><FormulaTo>FROM /</FormulaTo>"
               "<FormulaFrom>TO * 2</FormulaFrom><pValue>Fine</pValue></IntConverter>\n"
               "<Integer Name=\"Fine\"><Value>3</Value></Integer>"));
  // Readable, so that reading it says what is wrong.
  EXPECT_EQ(map.Node("Broken")->GetAccessMode(), RO);
  const struct {
    const char* node;
    const char* says;
  } cases[] = {
      {"Broken", "does not compile"},         {"Unknown", "NOPE"},
      {"Missing", "has no Formula"},          {"Ahead", "which is not defined before it"},
      {"BrokenExpression", "expression 'E'"},
  };
  for (const auto& c : cases) {
    std::string first = ReadError(map, c.node);
    EXPECT_NE(first.find(c.says), std::string::npos) << c.node << ": " << first;
    EXPECT_EQ(ReadError(map, c.node), first) << c.node;
  }
  CIntegerPtr halfBroken = map.Node("HalfBroken");
  EXPECT_EQ(halfBroken->GetValue(), 6);
  for (int round = 0; round < 2; ++round) {
    try {
      halfBroken->SetValue(4, false);
      ADD_FAILURE() << "a write through a FormulaTo that does not compile succeeded";
    } catch (const GenICam::GenericException& error) {
      EXPECT_NE(std::string(error.what()).find("FormulaTo"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(CIntegerPtr(map.Node("Fine"))->GetValue(), 3);
}

// A description text quoted in a message is cut to its beginning and its length: a huge
// formula that does not compile is reported on every read, and each report is a log line.
TEST(Safety, MessagesQuoteOnlyTheBeginningOfDescriptionTexts) {
  const std::string huge(1000000, 'X');
  const std::string hugeDigits = "1" + std::string(999999, 'Z');
  const struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"uncompilable formula, when read",
       [&] {
         LoadedMap map(
             Describe("<IntSwissKnife Name=\"K\"><Formula>" + huge + "</Formula></IntSwissKnife>"));
         return ReadError(map, "K");
       }()},
      {"node defined twice", LoadError(Describe("<Integer Name=\"" + huge +
                                                "\"><Value>1</Value></Integer>\n<Integer Name=\"" +
                                                huge + "\"><Value>2</Value></Integer>"))},
      {"element that is not a number",
       LoadError(Describe("<IntReg Name=\"R\"><Address>" + hugeDigits +
                          "</Address><Length>4</Length><pPort>Device</pPort></IntReg>"))},
      {"reference cycle", LoadError(Describe("<Integer Name=\"" + huge + "\"><pValue>" + huge +
                                             "</pValue></Integer>"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.message.empty());
    EXPECT_LT(c.message.size(), 1500u) << c.message.substr(0, 2000);
  }
  EXPECT_NE(cases[0].message.find("(1000000 characters)"), std::string::npos) << cases[0].message;
}

TEST(Safety, ProducerQuirksLoad) {
  const std::string body =
      "<RegisterDescription><Integer Name=\"A\"><Value>1</Value></Integer></RegisterDescription>";
  const std::string quirks[] = {
      "Camera-1234 (169.254.1.2) <?xml version=\"1.0\"?>" + body,
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + body,
      "<!-- a comment first -->\n<?xml version=\"1.0\"?>" + body,
      body,
      body + std::string("\0\0garbage after the end", 22),
      "<?xml version=\"1.0\"?><RegisterDescription "
      "xmlns=\"http://www.genicam.org/GenApi/Version_1_0\">"
      "<Integer Name=\"A\"><Value>1</Value></Integer></RegisterDescription>",
  };
  for (const std::string& text : quirks) {
    CNodeMapRef map;
    ASSERT_NO_THROW(map._LoadXMLFromString(text)) << text;
    EXPECT_EQ(CIntegerPtr(map._GetNode("A"))->GetValue(), 1);
  }
}

TEST(Safety, UnconnectedPortRaisesAccessOnRead) {
  CNodeMapRef map;
  map._LoadXMLFromString(
      Describe("<IntReg "
               "Name=\"R\"><Address>0</Address><Length>4</Length><AccessMode>RW</"
               "AccessMode><pPort>Device</pPort></IntReg>"));
  EXPECT_EQ(map._GetNode("R")->GetAccessMode(), NA);
  EXPECT_THROW(CIntegerPtr(map._GetNode("R"))->GetValue(), GenICam::AccessException);
}

struct FailingPort : genapi_test::MemoryPort {
  void Write(const void*, std::int64_t, std::int64_t) override {
    throw std::runtime_error("link down");
  }
};

TEST(Safety, FailedPortWritePassesThroughAndDropsTheCache) {
  CNodeMapRef map;
  map._LoadXMLFromString(
      Describe("<IntReg "
               "Name=\"R\"><Address>0</Address><Length>4</Length><AccessMode>RW</"
               "AccessMode><pPort>Device</pPort></IntReg>"));
  FailingPort port;
  map._Connect(&port, "Device");
  CIntegerPtr reg = map._GetNode("R");
  EXPECT_EQ(reg->GetValue(), 0);
  try {
    reg->SetValue(5);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "link down");  // the port's own failure, unchanged
  }
  int reads = port.reads;
  EXPECT_EQ(reg->GetValue(), 0);
  EXPECT_EQ(port.reads, reads + 1) << "the device is asked again after a failed write";
}

}  // namespace

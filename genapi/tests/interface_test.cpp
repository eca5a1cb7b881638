// The engine's public face as the library uses it: references, pointers, texts, exceptions.
#include <gtest/gtest.h>

#include <type_traits>

#include "support/Load.h"

using namespace GenApi;
using genapi_test::Describe;

namespace {

static_assert(std::is_base_of_v<std::exception, GenICam::GenericException>);
static_assert(std::is_base_of_v<GenICam::GenericException, GenICam::AccessException>);
static_assert(std::is_base_of_v<GenICam::GenericException, GenICam::LogicalErrorException>);
static_assert(std::is_base_of_v<GenICam::GenericException, GenICam::OutOfRangeException>);
static_assert(std::is_base_of_v<GenICam::GenericException, GenICam::InvalidArgumentException>);
static_assert(intfIPort == 11 && intfIEnumEntry == 10 && intfICategory == 8 && intfIValue == 0);
static_assert(NI == 0 && NA == 1 && WO == 2 && RO == 3 && RW == 4);
static_assert(Beginner == 0 && Invisible == 3 && cbPostInsideLock == 1 && cbPostOutsideLock == 2);

const std::string kSmall = Describe(R"(
  <Integer Name="Width"><Value>640</Value></Integer>
  <Float Name="Exposure"><Value>1.5</Value></Float>
  <Port Name="Second"><DisplayName>Other name</DisplayName></Port>)");

TEST(NodeMapRef, WithoutMapRaisesAccess) {
  CNodeMapRef map;
  NodeList_t nodes;
  EXPECT_THROW(map._GetNodes(nodes), GenICam::AccessException);
  genapi_test::MemoryPort port;
  EXPECT_THROW(map._Connect(&port, "Device"), GenICam::AccessException);
  EXPECT_THROW(map._GetNode("Width"), GenICam::AccessException);
  EXPECT_EQ(map._GetDeviceName(), "Device");
}

TEST(NodeMapRef, OneLoadPerReference) {
  CNodeMapRef map("Camera");
  map._LoadXMLFromString(kSmall);
  EXPECT_THROW(map._LoadXMLFromString(kSmall), GenICam::LogicalErrorException);
  EXPECT_EQ(map._GetNode("Width")->GetDeviceName(), "Camera");
}

TEST(NodeMapRef, NodesInDescriptionOrder) {
  CNodeMapRef map;
  map._LoadXMLFromString(kSmall);
  NodeList_t nodes;
  map._GetNodes(nodes);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0]->GetName(), "Width");
  EXPECT_EQ(nodes[2]->GetPrincipalInterfaceType(), intfIPort);
  EXPECT_EQ(map._GetNode("Nope"), nullptr);
}

TEST(NodeMapRef, ConnectsPortsByName) {
  CNodeMapRef map;
  map._LoadXMLFromString(kSmall);
  genapi_test::MemoryPort port;
  EXPECT_TRUE(map._Connect(&port, "Device"));
  EXPECT_TRUE(map._Connect(&port, "Second"));
  EXPECT_FALSE(map._Connect(&port, "Other name")) << "the display name is not the name";
  EXPECT_FALSE(map._Connect(&port, "Width")) << "not a port node";
  EXPECT_EQ(map._GetNode("Second")->GetAccessMode(), RW);
  EXPECT_EQ(map._GetNode("Second")->GetDisplayName(), "Other name");
}

TEST(NodeMapRef, CopiesShareTheMap) {
  CNodeMapRef copy;
  {
    CNodeMapRef map;
    map._LoadXMLFromString(kSmall);
    copy = map;
  }
  EXPECT_EQ(CIntegerPtr(copy._GetNode("Width"))->GetValue(), 640);
}

TEST(NodeMapRef, LoadsFromFile) {
  CNodeMapRef map;
  map._LoadXMLFromFile(genapi_test::FixturePath("misc.xml"));
  EXPECT_NE(map._GetNode("Mode"), nullptr);
  CNodeMapRef missing;
  EXPECT_THROW(missing._LoadXMLFromFile("/nonexistent/file.xml"), GenICam::RuntimeException);
}

TEST(Pointer, CastsAndRefusesEmpty) {
  CNodeMapRef map;
  map._LoadXMLFromString(kSmall);
  INode* width = map._GetNode("Width");
  CIntegerPtr integer = width;
  CFloatPtr notFloat = width;
  EXPECT_TRUE(integer.IsValid());
  EXPECT_FALSE(notFloat);
  CNodePtr back = integer;
  EXPECT_EQ(static_cast<INode*>(back), width);
  try {
    notFloat->GetValue();
    ADD_FAILURE();
  } catch (const GenICam::LogicalErrorException& error) {
    EXPECT_STREQ(error.what(), "NULL pointer dereferenced");
  }
  CPortPtr port = map._GetNode("Device");
  EXPECT_TRUE(port.IsValid());
  EXPECT_FALSE(CValuePtr(map._GetNode("Device")).IsValid()) << "a port has no value";
}

TEST(Pointer, OperatorsOfTheValueInterfaces) {
  CNodeMapRef map;
  map._LoadXMLFromString(genapi_test::ReadFile(genapi_test::FixturePath("misc.xml")));
  genapi_test::MemoryPort port;
  map._Connect(&port, "Device");
  CEnumerationPtr mode = map._GetNode("Mode");
  *mode = "On";
  EXPECT_EQ(**mode, "On");
  *mode = gcstring("Sixteen");
  EXPECT_EQ(mode->GetIntValue(), 16);
  CIntegerPtr one = map._GetNode("One");
  *one = 5;
  EXPECT_EQ(**one, 5);
  EXPECT_EQ(one->ToString(), "5");
  one->FromString("0x10");
  EXPECT_EQ(one->GetValue(), 16);
}

TEST(GcString, ConvertsBothWays) {
  gcstring text = "abc";
  std::string standard(text);
  const char* c = text;
  EXPECT_EQ(standard, "abc");
  EXPECT_STREQ(c, "abc");
  EXPECT_EQ(gcstring(static_cast<const char*>(nullptr)), "");
  EXPECT_TRUE(text == "abc");
  gcstring joined = text + "d";
  EXPECT_EQ(joined, "abcd");
}

TEST(AccessMode, ImposedByTheHost) {
  CNodeMapRef map;
  map._LoadXMLFromString(kSmall);
  INode* width = map._GetNode("Width");
  width->ImposeAccessMode(RO);
  EXPECT_EQ(width->GetAccessMode(), RO);
  EXPECT_THROW(CIntegerPtr(width)->SetValue(1), GenICam::AccessException);
  width->ImposeVisibility(Guru);
  EXPECT_EQ(width->GetVisibility(), Guru);
}

}  // namespace

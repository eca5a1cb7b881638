// The feature operation table: for each operation the result on a feature of another kind
// (no line) and after a caught failure (one line with the operation's context text), over
// nodes that fail every question.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>

#include "KdGenericDeviceAccess/Feature.h"
#include "RecordingLog.h"
#include "ThrowingNode.h"
#include "features/FeatureState.h"
#include "frame/InternalAccess.h"

using KdGenericDeviceAccess::detail::InternalAccess;

namespace {

using kdga_test::ThrowingNode;
using KdGenericDeviceAccess::CFeature;
using KdGenericDeviceAccess::CFeatureTypeInfo;
using KdGenericDeviceAccess::FeatureList;

// Results rendered as text, so that one table holds operations of every result type.
std::string Show(bool value) {
  return value ? "true" : "false";
}
std::string Show(std::int32_t value) {
  return std::to_string(value);
}
std::string Show(std::int64_t value) {
  return std::to_string(value);
}
// Hexadecimal output is exact, so two different finite values never share a text. With
// std::to_string, denorm_min would come out as 0.000000, just like zero, and the table could not
// tell a step from a zero value. The longest result, for the lowest double, has about 24
// characters and fits the buffer.
std::string Show(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}
// The prefix keeps an empty string, shown as "text:", apart from a missing one, shown as "no
// text".
std::string Show(const std::optional<std::string>& value) {
  return value ? "text:" + *value : "no text";
}
// An empty list gives "list of 0" and so differs from a missing list.
std::string Show(const std::optional<FeatureList>& value) {
  return value ? "list of " + std::to_string(value->size()) : "no object";
}

// Both constants have to match what the Show overloads return for an empty optional.
constexpr auto kNoText = "no text";
constexpr auto kNoObject = "no object";
// These strings are built at run time, in the order of their definition. They have to stay above
// the operation tables, which copy them during the same start-up phase.
const std::string kIntLowest = Show(std::numeric_limits<std::int64_t>::min());
const std::string kIntHighest = Show(std::numeric_limits<std::int64_t>::max());
const std::string kFloatLowest = Show(std::numeric_limits<double>::lowest());
const std::string kFloatHighest = Show(std::numeric_limits<double>::max());
const std::string kFloatStep = Show(std::numeric_limits<double>::denorm_min());

// The principal interface of each feature kind.
const std::pair<CFeatureTypeInfo, GenApi::EInterfaceType> kKindInterfaces[] = {
    {CFeatureTypeInfo::BOOLEAN, GenApi::intfIBoolean},
    {CFeatureTypeInfo::COMMAND, GenApi::intfICommand},
    {CFeatureTypeInfo::ENUMERATION, GenApi::intfIEnumeration},
    {CFeatureTypeInfo::ENUMERATIONENTRY, GenApi::intfIEnumEntry},
    {CFeatureTypeInfo::FLOAT, GenApi::intfIFloat},
    {CFeatureTypeInfo::INTEGER, GenApi::intfIInteger},
    {CFeatureTypeInfo::STRING, GenApi::intfIString},
    {CFeatureTypeInfo::CATEGORY, GenApi::intfICategory},
    {CFeatureTypeInfo::INVALID, GenApi::intfIRegister},
};

// Looks up the interface that makes a node count as the given kind. The kinds used in the typed
// table are all found; any kind without an entry gets intfIValue, which yields an INVALID feature.
GenApi::EInterfaceType InterfaceOf(CFeatureTypeInfo kind) {
  for (const auto& [type, principal] : kKindInterfaces) {
    if (type == kind) return principal;
  }
  return GenApi::intfIValue;
}

// One operation with its two expected outcomes. The call runs it and renders the result with Show,
// so the tests compare plain text whatever the operation returns.
struct OperationRow {
  // Used three ways: as the test name's suffix, as the printed form of the row and inside the
  // expected log line. It therefore has to equal the operation's own context text and contain only
  // letters, digits or underscores.
  const char* name;
  // INVALID marks an operation that applies to every kind.
  CFeatureTypeInfo kind;
  // Takes the feature by reference because the setters and ExecuteCommand act on it.
  std::function<std::string(CFeature&)> call;
  std::string wrongKind;
  std::string afterFailure;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a row
// would be shown as raw bytes.
void PrintTo(const OperationRow& row, std::ostream* out) {
  *out << row.name;
}

// Shares its value with INVALID, so a row cannot stand for an operation that applies to INVALID
// features alone.
constexpr CFeatureTypeInfo kAll = CFeatureTypeInfo::INVALID;

// The wrong-kind text is empty throughout, since no kind is wrong for these operations. The table
// is not used for the wrong-kind test, so that text is never compared.
const OperationRow kGenericOperations[] = {
    {"GetName", kAll, [](CFeature& f) { return Show(f.GetName()); }, "", kNoText},
    {"GetDisplayName", kAll, [](CFeature& f) { return Show(f.GetDisplayName()); }, "", kNoText},
    {"GetDescription", kAll, [](CFeature& f) { return Show(f.GetDescription()); }, "", kNoText},
    {"GetToolTip", kAll, [](CFeature& f) { return Show(f.GetToolTip()); }, "", kNoText},
    {"GetVisibility", kAll, [](CFeature& f) { return Show(f.GetVisibility()); }, "", "0"},
    {"GetInterface", kAll, [](CFeature& f) { return Show(f.GetInterface()); }, "", "0"},
    {"GetRepresentation", kAll, [](CFeature& f) { return Show(f.GetRepresentation()); }, "",
     kNoText},
    {"GetUnit", kAll, [](CFeature& f) { return Show(f.GetUnit()); }, "", kNoText},
    {"HasUnit", kAll, [](CFeature& f) { return Show(f.HasUnit()); }, "", "false"},
    {"IsAvailable", kAll, [](CFeature& f) { return Show(f.IsAvailable()); }, "", "false"},
    {"IsImplemented", kAll, [](CFeature& f) { return Show(f.IsImplemented()); }, "", "false"},
    {"IsReadable", kAll, [](CFeature& f) { return Show(f.IsReadable()); }, "", "false"},
    {"IsWriteable", kAll, [](CFeature& f) { return Show(f.IsWriteable()); }, "", "false"},
    {"GetParents", kAll, [](CFeature& f) { return Show(f.GetParents()); }, "", kNoObject},
};

// In each row the two outcomes are the same text, so a caller cannot tell a wrong kind from a
// failure by the result; only the log line differs. Limits fall back to the widest range and
// increments to the smallest step, 1 or denorm_min, so a failed query restricts nothing.
const OperationRow kTypedOperations[] = {
    {"GetBooleanValue", CFeatureTypeInfo::BOOLEAN,
     [](CFeature& f) { return Show(f.GetBooleanValue()); }, "false", "false"},
    {"SetBooleanValue", CFeatureTypeInfo::BOOLEAN,
     [](CFeature& f) { return Show(f.SetBooleanValue(true)); }, "false", "false"},
    {"GetIntegerValue", CFeatureTypeInfo::INTEGER,
     [](CFeature& f) { return Show(f.GetIntegerValue()); }, "0", "0"},
    {"GetIntegerMin", CFeatureTypeInfo::INTEGER,
     [](CFeature& f) { return Show(f.GetIntegerMin()); }, kIntLowest, kIntLowest},
    {"GetIntegerMax", CFeatureTypeInfo::INTEGER,
     [](CFeature& f) { return Show(f.GetIntegerMax()); }, kIntHighest, kIntHighest},
    {"GetIntegerInc", CFeatureTypeInfo::INTEGER,
     [](CFeature& f) { return Show(f.GetIntegerInc()); }, "1", "1"},
    {"SetIntegerValue", CFeatureTypeInfo::INTEGER,
     [](CFeature& f) { return Show(f.SetIntegerValue(7)); }, "false", "false"},
    {"GetFloatValue", CFeatureTypeInfo::FLOAT, [](CFeature& f) { return Show(f.GetFloatValue()); },
     Show(0.0), Show(0.0)},
    {"GetFloatMin", CFeatureTypeInfo::FLOAT, [](CFeature& f) { return Show(f.GetFloatMin()); },
     kFloatLowest, kFloatLowest},
    {"GetFloatMax", CFeatureTypeInfo::FLOAT, [](CFeature& f) { return Show(f.GetFloatMax()); },
     kFloatHighest, kFloatHighest},
    {"GetFloatInc", CFeatureTypeInfo::FLOAT, [](CFeature& f) { return Show(f.GetFloatInc()); },
     kFloatStep, kFloatStep},
    {"SetFloatValue", CFeatureTypeInfo::FLOAT,
     [](CFeature& f) { return Show(f.SetFloatValue(1.5)); }, "false", "false"},
    {"GetStringValue", CFeatureTypeInfo::STRING,
     [](CFeature& f) { return Show(f.GetStringValue()); }, kNoText, kNoText},
    {"SetStringValue", CFeatureTypeInfo::STRING,
     [](CFeature& f) { return Show(f.SetStringValue("x")); }, "false", "false"},
    {"GetEnumerationValue", CFeatureTypeInfo::ENUMERATION,
     [](CFeature& f) { return Show(f.GetEnumerationValue()); }, kNoText, kNoText},
    {"SetEnumerationValue", CFeatureTypeInfo::ENUMERATION,
     [](CFeature& f) { return Show(f.SetEnumerationValue("Mono8")); }, "false", "false"},
    {"GetEnumerationNodes", CFeatureTypeInfo::ENUMERATION,
     [](CFeature& f) { return Show(f.GetEnumerationNodes()); }, kNoObject, kNoObject},
    {"GetEnumEntryName", CFeatureTypeInfo::ENUMERATIONENTRY,
     [](CFeature& f) { return Show(f.GetEnumEntryName()); }, kNoText, kNoText},
    {"GetEnumEntryValue", CFeatureTypeInfo::ENUMERATIONENTRY,
     [](CFeature& f) { return Show(f.GetEnumEntryValue()); }, "0", "0"},
    {"ExecuteCommand", CFeatureTypeInfo::COMMAND,
     [](CFeature& f) { return Show(f.ExecuteCommand()); }, "false", "false"},
};

// Runs one table row per test. The tests build a ThrowingNode, wrap it with Make and compare both
// the rendered result and the log.
class FeatureOperation : public kdga_test::LoggingTest,
                         public testing::WithParamInterface<OperationRow> {
 protected:
  // A feature over `node`, with the lines of its construction dropped.
  std::unique_ptr<CFeature> Make(ThrowingNode& node) {
    // The feature gets the node's address, so the node has to outlive it. The tests declare the
    // node first, which destroys it last.
    auto feature = std::make_unique<CFeature>(
        InternalAccess::Key(), KdGenericDeviceAccess::detail::FeatureSource{{}, &node});
    // A node that fails every question already logs a 'CFeature ctor' line here; left in place, it
    // would be counted with the operation's own line.
    log_->Clear();
    return feature;
  }
};

TEST_P(FeatureOperation, AfterFailureGivesItsResultAndOneLine) {
  const OperationRow& row = GetParam();
  // Operations for every kind fail on the node itself; typed operations on a node that does
  // not offer its principal interface.
  const bool generic = row.kind == kAll;
  // The second argument makes the node itself fail. For GetIntegerValue it is false: the node
  // reports intfIInteger, the feature becomes INTEGER and passes the kind check, and the failure
  // comes only when the interface is fetched. For GetName it is true, and the question to the node
  // fails.
  ThrowingNode node(generic ? GenApi::intfIInteger : InterfaceOf(row.kind), generic);
  auto feature = Make(node);
  EXPECT_EQ(row.call(*feature), row.afterFailure);
  // The text shows which of the two paths was taken: the node's own failure, or the interface that
  // came back as a null pointer.
  const std::string failure = generic ? kdga_test::kNodeFailure : "NULL pointer dereferenced";
  // Comparing the whole vector also rules out a second line.
  EXPECT_EQ(Bodies(), std::vector<std::string>{"Exception in 'CFeature " + std::string(row.name) +
                                               "', error is '" + failure + "."});
}

using TypedFeatureOperation = FeatureOperation;

// Tries the operation on the eight other kinds out of the nine listed, INVALID among them, and
// expects the kind check to stop it.
TEST_P(TypedFeatureOperation, WrongKindGivesItsResultWithoutALine) {
  const OperationRow& row = GetParam();
  for (const auto& [kind, principal] : kKindInterfaces) {
    if (kind == row.kind) continue;
    // This node does not offer its principal interface either, so an operation that got past the
    // kind check would fail and log.
    ThrowingNode node(principal);
    auto feature = Make(node);
    EXPECT_EQ(row.call(*feature), row.wrongKind)
        << "on a feature of kind " << static_cast<int>(kind);
  }
  // Since the results match those after a failure, the empty log is what proves that the operation
  // stopped at the kind check. The log is cleared in each Make, so this sees the lines of the last
  // kind tried.
  EXPECT_TRUE(Bodies().empty());
}

// Gives names such as Typed/FeatureOperation.AfterFailureGivesItsResultAndOneLine/GetFloatInc
// instead of a running index. Names have to be unique within one instantiation.
const auto kRowName = [](const auto& info) { return std::string(info.param.name); };
// Both tables feed the failure test; the prefixes Generic and Typed keep the two instantiations
// apart.
INSTANTIATE_TEST_SUITE_P(Generic, FeatureOperation, testing::ValuesIn(kGenericOperations),
                         kRowName);
INSTANTIATE_TEST_SUITE_P(Typed, FeatureOperation, testing::ValuesIn(kTypedOperations), kRowName);
// Only the typed rows go here. The alias names the same fixture class but forms a separate suite,
// which keeps the generic rows out of the wrong-kind test.
INSTANTIATE_TEST_SUITE_P(Typed, TypedFeatureOperation, testing::ValuesIn(kTypedOperations),
                         kRowName);

TEST(FeatureKind, PrincipalInterfaceDecidesTheKind) {
  // The last four interfaces have no feature kind and have to end as INVALID, without an exception
  // leaving the constructor.
  const std::pair<GenApi::EInterfaceType, CFeatureTypeInfo> rows[] = {
      {GenApi::intfIBoolean, CFeatureTypeInfo::BOOLEAN},
      {GenApi::intfICommand, CFeatureTypeInfo::COMMAND},
      {GenApi::intfIEnumeration, CFeatureTypeInfo::ENUMERATION},
      {GenApi::intfIEnumEntry, CFeatureTypeInfo::ENUMERATIONENTRY},
      {GenApi::intfIFloat, CFeatureTypeInfo::FLOAT},
      {GenApi::intfIInteger, CFeatureTypeInfo::INTEGER},
      {GenApi::intfIString, CFeatureTypeInfo::STRING},
      {GenApi::intfICategory, CFeatureTypeInfo::CATEGORY},
      {GenApi::intfIValue, CFeatureTypeInfo::INVALID},
      {GenApi::intfIBase, CFeatureTypeInfo::INVALID},
      {GenApi::intfIRegister, CFeatureTypeInfo::INVALID},
      {GenApi::intfIPort, CFeatureTypeInfo::INVALID},
  };
  for (const auto& [principal, kind] : rows) {
    // Declared before the temporary feature that points to it, so it is still alive when the
    // feature is destroyed.
    ThrowingNode node(principal);
    EXPECT_EQ(
        CFeature(InternalAccess::Key(), KdGenericDeviceAccess::detail::FeatureSource{{}, &node})
            .FeatureType(),
        kind)
        << "interface " << principal;
  }
  // Pins the number itself, so adding or reordering kinds cannot shift it unnoticed.
  EXPECT_EQ(static_cast<std::int32_t>(CFeatureTypeInfo::INVALID), 1000);
}

class FeatureFailure : public kdga_test::LoggingTest {
 protected:
  // Unlike Make in the fixture above, this leaves construction to the test, so the lines of the
  // constructor stay in the log and can be checked.
  static KdGenericDeviceAccess::detail::FeatureSource Source(ThrowingNode& node) {
    return {{}, &node};
  }
};

TEST_F(FeatureFailure, ConstructorFailureGivesInvalidAndOneLine) {
  // With true the node fails when the constructor asks for its principal interface, so no kind can
  // be determined.
  ThrowingNode node(GenApi::intfIInteger, true);
  CFeature feature(InternalAccess::Key(), Source(node));
  EXPECT_EQ(feature.FeatureType(), CFeatureTypeInfo::INVALID);
  EXPECT_EQ(Bodies(),
            std::vector<std::string>{"Exception in 'CFeature ctor', error is 'node failure."});
}

TEST_F(FeatureFailure, NoNodeAtAllIsAFailureNotACrash) {
  // An empty source carries a null node. The constructor catches the failure and leaves an object
  // that can still be called, where each operation that needs the node fails on its own.
  CFeature feature(InternalAccess::Key(), KdGenericDeviceAccess::detail::FeatureSource{});
  EXPECT_EQ(feature.FeatureType(), CFeatureTypeInfo::INVALID);
  EXPECT_FALSE(feature.GetName());
  // The log is not cleared in between, so both lines appear in call order. The outer parentheses
  // keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(Bodies(),
            (std::vector<std::string>{
                "Exception in 'CFeature ctor', error is 'NULL pointer dereferenced.",
                "Exception in 'CFeature GetName', error is 'NULL pointer dereferenced."}));
}

TEST_F(FeatureFailure, IsLockedAsksNothing) {
  ThrowingNode node(GenApi::intfIInteger, true);
  CFeature feature(InternalAccess::Key(), Source(node));
  // Removes the constructor's failure line. As this node fails any question, a silent false below
  // means that IsLocked did not ask it.
  log_->Clear();
  EXPECT_FALSE(feature.IsLocked());
  EXPECT_TRUE(Bodies().empty());
}

TEST_F(FeatureFailure, NoTextForAStringOrEnumerationFailsInTheConversion) {
  // Nodes of the right kind: the conversion fails before GenApi is asked.
  ThrowingNode stringNode(GenApi::intfIString);
  ThrowingNode enumNode(GenApi::intfIEnumeration);
  CFeature stringFeature(InternalAccess::Key(), Source(stringNode));
  CFeature enumFeature(InternalAccess::Key(), Source(enumNode));
  // The nodes do not offer their interfaces, so fetching one first would give the "NULL pointer
  // dereferenced" text instead. The expected text therefore fixes the order: value first, then
  // GenApi.
  EXPECT_FALSE(stringFeature.SetStringValue(std::nullopt));
  EXPECT_FALSE(enumFeature.SetEnumerationValue(std::nullopt));
  EXPECT_EQ(Bodies(), (std::vector<std::string>{
                          "Exception in 'CFeature SetStringValue', error is 'the value is no text.",
                          "Exception in 'CFeature SetEnumerationValue', error is 'the value is no "
                          "text."}));
}

TEST_F(FeatureFailure, FailedRegistrationLogsAndKeepsNoCallback) {
  // Without the second argument construction succeeds, and the failure first comes with the
  // registration.
  ThrowingNode node(GenApi::intfIInteger);
  CFeature feature(InternalAccess::Key(), Source(node));
  // The shared pointer serves as a counter: the lambda holds a second reference for as long as
  // anyone keeps it.
  auto callback = std::make_shared<int>(0);
  feature.RegisterCallback([callback] {});
  // The temporary callback is gone after the statement above; a count of 2 would mean that the
  // feature still holds a copy.
  EXPECT_EQ(callback.use_count(), 1) << "the failed registration keeps the host's callback";
  // Nothing is registered, so a second attempt is made (and fails again); unregistering has
  // nothing to do.
  feature.RegisterCallback([] {});
  // Adds no line of its own, so the two expected lines both come from the registrations.
  feature.UnregisterCallback();
  EXPECT_EQ(Bodies(), (std::vector<std::string>{
                          "Exception in 'CFeature RegisterCallback', error is 'node failure.",
                          "Exception in 'CFeature RegisterCallback', error is 'node failure."}));
}

}  // namespace

#include "KdGenericDeviceAccess/Feature.h"

#include <limits>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "FeatureState.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {
namespace {

using detail::FeatureSource;
using detail::FeatureState;
using detail::RunOperation;

// Sets the typed node pointer `Member` from the node, by dynamic cast.
template <auto Member>
void BindTyped(FeatureState& state) {
  using Pointer = std::remove_reference_t<decltype(state.*Member)>;
  state.*Member = Pointer(static_cast<GenApi::IBase*>(state.node));
}

struct FeatureKind {
  GenApi::EInterfaceType principal;
  CFeatureTypeInfo type;
  void (*bind)(FeatureState&);  // nullptr: no typed node pointer
};

// Every principal interface not listed here makes an INVALID feature.
constexpr FeatureKind kFeatureKinds[] = {
    {GenApi::intfIBoolean, CFeatureTypeInfo::BOOLEAN, BindTyped<&FeatureState::boolean>},
    {GenApi::intfICommand, CFeatureTypeInfo::COMMAND, BindTyped<&FeatureState::command>},
    {GenApi::intfIEnumeration, CFeatureTypeInfo::ENUMERATION,
     BindTyped<&FeatureState::enumeration>},
    {GenApi::intfIEnumEntry, CFeatureTypeInfo::ENUMERATIONENTRY,
     BindTyped<&FeatureState::enumEntry>},
    {GenApi::intfIFloat, CFeatureTypeInfo::FLOAT, BindTyped<&FeatureState::floating>},
    {GenApi::intfIInteger, CFeatureTypeInfo::INTEGER, BindTyped<&FeatureState::integer>},
    {GenApi::intfIString, CFeatureTypeInfo::STRING, BindTyped<&FeatureState::string>},
    {GenApi::intfICategory, CFeatureTypeInfo::CATEGORY, nullptr},
};

// A typed operation: a feature of another kind gives the neutral result (false, 0, no text,
// no object) at once, without a line; so does a caught failure, after its line, and a feature
// of a closed module, whose line says so.
template <typename Body>
auto Typed(const FeatureState& state, CFeatureTypeInfo kind, std::string_view context,
           Body&& body) noexcept -> std::invoke_result_t<Body&> {
  if (state.type != kind) return {};
  return RunOperation(context, [&] {
    detail::RequireModuleOpen(state.map);
    return body();
  });
}

// A typed operation on the node's own structure (its entries, its symbolic name), which
// reaches no register: it works also once the module is closed.
template <typename Body>
auto TypedNode(const FeatureState& state, CFeatureTypeInfo kind, std::string_view context,
               Body&& body) noexcept -> std::invoke_result_t<Body&> {
  if (state.type != kind) return {};
  return RunOperation(context, body);
}

// The same for a limit, whose neutral result is the extreme the limit cannot pass.
template <typename Result, typename Body>
Result TypedLimit(const FeatureState& state, CFeatureTypeInfo kind, std::string_view context,
                  Result neutral, Body&& body) noexcept {
  if (state.type != kind) return neutral;
  Result result = neutral;
  RunOperation(context, [&] {
    detail::RequireModuleOpen(state.map);
    result = body();
  });  // stays neutral when the body fails
  return result;
}

// The node itself; raises GenICam's null-pointer failure when there is none.
GenApi::CNodePtr Node(const FeatureState& state) {
  return GenApi::CNodePtr(state.node);
}

std::string PropertyValue(const FeatureState& state, const char* name) {
  GenICam::gcstring value;
  GenICam::gcstring attribute;
  Node(state)->GetProperty(name, value, attribute);  // no such property leaves value empty
  return value;
}

// The access mode may depend on register values, so it is asked only of an open module.
bool AccessModeIsOneOf(const FeatureState& state,
                       std::initializer_list<GenApi::EAccessMode> modes) {
  detail::RequireModuleOpen(state.map);
  const GenApi::EAccessMode mode = Node(state)->GetAccessMode();
  for (const GenApi::EAccessMode candidate : modes) {
    if (mode == candidate) return true;
  }
  return false;
}

// Text arguments must be text: no text cannot be handed to GenApi.
const std::string& RequireText(const std::optional<std::string>& value) {
  if (!value) throw std::invalid_argument("the value is no text");
  return *value;
}

std::optional<FeatureList> FeaturesOfNodes(const FeatureState& state,
                                           const GenApi::NodeList_t& nodes) {
  FeatureList features;
  features.reserve(nodes.size());
  for (GenApi::INode* node : nodes) {
    features.push_back(
        std::make_shared<CFeature>(detail::InternalAccess::Key(), FeatureSource{state.map, node}));
  }
  return features;
}

constexpr std::int64_t kIntegerLowest = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kIntegerHighest = std::numeric_limits<std::int64_t>::max();
constexpr double kFloatLowest = std::numeric_limits<double>::lowest();
constexpr double kFloatHighest = std::numeric_limits<double>::max();
constexpr double kFloatSmallestStep = std::numeric_limits<double>::denorm_min();

}  // namespace

CFeature::CFeature(detail::LibraryKey, const detail::FeatureSource& source)
    : state_(std::make_unique<FeatureState>()) {
  state_->map = source.map;
  state_->node = source.node;
  RunOperation("CFeature ctor", [&] {
    const GenApi::EInterfaceType principal = Node(*state_)->GetPrincipalInterfaceType();
    for (const FeatureKind& kind : kFeatureKinds) {
      if (kind.principal != principal) continue;
      state_->type = kind.type;
      if (kind.bind) kind.bind(*state_);
      return;
    }
  });
}

CFeature::~CFeature() {
  UnregisterCallback();
}

CFeatureTypeInfo CFeature::FeatureType() const noexcept {
  return state_->type;
}

std::optional<std::string> CFeature::GetName() {
  return RunOperation("CFeature GetName",
                      [&] { return std::optional<std::string>(Node(*state_)->GetName(false)); });
}

std::optional<std::string> CFeature::GetDisplayName() {
  return RunOperation("CFeature GetDisplayName",
                      [&] { return std::optional<std::string>(Node(*state_)->GetDisplayName()); });
}

std::optional<std::string> CFeature::GetDescription() {
  return RunOperation("CFeature GetDescription",
                      [&] { return std::optional<std::string>(Node(*state_)->GetDescription()); });
}

std::optional<std::string> CFeature::GetToolTip() {
  return RunOperation("CFeature GetToolTip",
                      [&] { return std::optional<std::string>(Node(*state_)->GetToolTip()); });
}

std::int32_t CFeature::GetVisibility() {
  return RunOperation("CFeature GetVisibility",
                      [&] { return static_cast<std::int32_t>(Node(*state_)->GetVisibility()); });
}

std::int32_t CFeature::GetInterface() {
  return RunOperation("CFeature GetInterface", [&] {
    return static_cast<std::int32_t>(Node(*state_)->GetPrincipalInterfaceType());
  });
}

std::optional<std::string> CFeature::GetRepresentation() {
  return RunOperation("CFeature GetRepresentation", [&] {
    return std::optional<std::string>(PropertyValue(*state_, "Representation"));
  });
}

std::optional<std::string> CFeature::GetUnit() {
  return RunOperation("CFeature GetUnit",
                      [&] { return std::optional<std::string>(PropertyValue(*state_, "Unit")); });
}

bool CFeature::HasUnit() {
  return RunOperation("CFeature HasUnit", [&] { return !PropertyValue(*state_, "Unit").empty(); });
}

bool CFeature::IsAvailable() {
  return RunOperation("CFeature IsAvailable", [&] {
    return AccessModeIsOneOf(*state_, {GenApi::RO, GenApi::RW, GenApi::WO});
  });
}

bool CFeature::IsImplemented() {
  // The same test as IsAvailable: a node that is not available counts as not implemented.
  return RunOperation("CFeature IsImplemented", [&] {
    return AccessModeIsOneOf(*state_, {GenApi::RO, GenApi::RW, GenApi::WO});
  });
}

bool CFeature::IsReadable() {
  return RunOperation("CFeature IsReadable", [&] {
    return AccessModeIsOneOf(*state_, {GenApi::RO, GenApi::RW});
  });
}

bool CFeature::IsWriteable() {
  return RunOperation("CFeature IsWriteable", [&] {
    return AccessModeIsOneOf(*state_, {GenApi::RW, GenApi::WO});
  });
}

bool CFeature::IsLocked() {
  return false;
}

std::optional<FeatureList> CFeature::GetParents() {
  return RunOperation("CFeature GetParents", [&] {
    GenApi::NodeList_t parents;
    Node(*state_)->GetParents(parents);
    return FeaturesOfNodes(*state_, parents);
  });
}

bool CFeature::GetBooleanValue() {
  return Typed(*state_, CFeatureTypeInfo::BOOLEAN, "CFeature GetBooleanValue",
               [&] { return state_->boolean->GetValue(false, false); });
}

bool CFeature::SetBooleanValue(bool value) {
  return Typed(*state_, CFeatureTypeInfo::BOOLEAN, "CFeature SetBooleanValue", [&] {
    state_->boolean->SetValue(value, true);
    return true;
  });
}

std::int64_t CFeature::GetIntegerValue() {
  return Typed(*state_, CFeatureTypeInfo::INTEGER, "CFeature GetIntegerValue",
               [&] { return state_->integer->GetValue(false, false); });
}

std::int64_t CFeature::GetIntegerMin() {
  return TypedLimit(*state_, CFeatureTypeInfo::INTEGER, "CFeature GetIntegerMin", kIntegerLowest,
                    [&] { return state_->integer->GetMin(); });
}

std::int64_t CFeature::GetIntegerMax() {
  return TypedLimit(*state_, CFeatureTypeInfo::INTEGER, "CFeature GetIntegerMax", kIntegerHighest,
                    [&] { return state_->integer->GetMax(); });
}

std::int64_t CFeature::GetIntegerInc() {
  return TypedLimit(*state_, CFeatureTypeInfo::INTEGER, "CFeature GetIntegerInc", std::int64_t{1},
                    [&] { return state_->integer->GetInc(); });
}

bool CFeature::SetIntegerValue(std::int64_t value) {
  return Typed(*state_, CFeatureTypeInfo::INTEGER, "CFeature SetIntegerValue", [&] {
    state_->integer->SetValue(value, true);
    return true;
  });
}

double CFeature::GetFloatValue() {
  return Typed(*state_, CFeatureTypeInfo::FLOAT, "CFeature GetFloatValue",
               [&] { return state_->floating->GetValue(false, false); });
}

double CFeature::GetFloatMin() {
  return TypedLimit(*state_, CFeatureTypeInfo::FLOAT, "CFeature GetFloatMin", kFloatLowest,
                    [&] { return state_->floating->GetMin(); });
}

double CFeature::GetFloatMax() {
  return TypedLimit(*state_, CFeatureTypeInfo::FLOAT, "CFeature GetFloatMax", kFloatHighest,
                    [&] { return state_->floating->GetMax(); });
}

double CFeature::GetFloatInc() {
  // Asked without HasInc: the engine answers for a float without an increment itself.
  return TypedLimit(*state_, CFeatureTypeInfo::FLOAT, "CFeature GetFloatInc", kFloatSmallestStep,
                    [&] { return state_->floating->GetInc(); });
}

bool CFeature::SetFloatValue(double value) {
  return Typed(*state_, CFeatureTypeInfo::FLOAT, "CFeature SetFloatValue", [&] {
    state_->floating->SetValue(value, true);
    return true;
  });
}

std::optional<std::string> CFeature::GetStringValue() {
  return Typed(*state_, CFeatureTypeInfo::STRING, "CFeature GetStringValue",
               [&] { return std::optional<std::string>(state_->string->GetValue(false, false)); });
}

bool CFeature::SetStringValue(const std::optional<std::string>& value) {
  return Typed(*state_, CFeatureTypeInfo::STRING, "CFeature SetStringValue", [&] {
    const std::string& text = RequireText(value);
    state_->string->SetValue(text, true);
    return true;
  });
}

std::int64_t CFeature::GetStringMaxLength() {
  return TypedLimit(*state_, CFeatureTypeInfo::STRING, "CFeature GetStringMaxLength",
                    std::int64_t{0}, [&] { return state_->string->GetMaxLength(); });
}

std::optional<std::string> CFeature::GetEnumerationValue() {
  return Typed(*state_, CFeatureTypeInfo::ENUMERATION, "CFeature GetEnumerationValue",
               [&] { return std::optional<std::string>(**state_->enumeration); });
}

bool CFeature::SetEnumerationValue(const std::optional<std::string>& value) {
  return Typed(*state_, CFeatureTypeInfo::ENUMERATION, "CFeature SetEnumerationValue", [&] {
    const std::string& text = RequireText(value);
    *state_->enumeration = text.c_str();
    return true;
  });
}

std::optional<FeatureList> CFeature::GetEnumerationNodes() {
  return TypedNode(*state_, CFeatureTypeInfo::ENUMERATION, "CFeature GetEnumerationNodes", [&] {
    GenApi::NodeList_t entries;
    state_->enumeration->GetEntries(entries);
    return FeaturesOfNodes(*state_, entries);
  });
}

std::optional<std::string> CFeature::GetEnumEntryName() {
  return TypedNode(*state_, CFeatureTypeInfo::ENUMERATIONENTRY, "CFeature GetEnumEntryName",
                   [&] { return std::optional<std::string>(state_->enumEntry->GetSymbolic()); });
}

std::int64_t CFeature::GetEnumEntryValue() {
  return Typed(*state_, CFeatureTypeInfo::ENUMERATIONENTRY, "CFeature GetEnumEntryValue",
               [&] { return state_->enumEntry->GetValue(); });
}

bool CFeature::ExecuteCommand() {
  return Typed(*state_, CFeatureTypeInfo::COMMAND, "CFeature ExecuteCommand", [&] {
    state_->command->Execute(true);
    return true;
  });
}

void CFeature::RegisterCallback(std::function<void()> callback) {
  if (state_->callbackHandle != 0) return;  // the first callback stays
  RunOperation(
      "CFeature RegisterCallback",
      [&] {
        state_->callbackObject =
            std::make_unique<detail::FeatureCallbackObject>(std::move(callback));
        state_->callbackHandle = GenApi::Register(state_->node, *state_->callbackObject,
                                                  &detail::FeatureCallbackObject::OnNodeCallback,
                                                  GenApi::cbPostInsideLock);
      },
      [&] { state_->callbackObject.reset(); });  // nothing registered keeps no host callback
}

void CFeature::UnregisterCallback() {
  RunOperation("CFeature UnregisterCallback", [&] {
    if (state_->callbackHandle == 0) return;
    GenApi::Deregister(state_->callbackHandle);
    state_->callbackHandle = 0;
    state_->callbackObject.reset();
  });
}

}  // namespace KdGenericDeviceAccess

#include "nodes/Node.h"

#include <algorithm>

#include "GenICam/Exceptions.h"
#include "load/SourceText.h"
#include "nodemap/CallbackRegistry.h"
#include "nodemap/NodeMap.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

namespace {
struct AccessName {
  std::string_view text;
  EAccessMode mode;
};
constexpr AccessName kAccessNames[] = {{"RW", RW}, {"RO", RO}, {"WO", WO}, {"NA", NA}, {"NI", NI}};

struct VisibilityName {
  std::string_view text;
  EVisibility visibility;
};
constexpr VisibilityName kVisibilityNames[] = {
    {"Beginner", Beginner}, {"Expert", Expert}, {"Guru", Guru}, {"Invisible", Invisible}};

std::optional<EAccessMode> ParseAccess(std::string_view text) {
  for (const auto& entry : kAccessNames)
    if (EqualsNoCase(entry.text, text)) return entry.mode;
  return std::nullopt;
}
}  // namespace

EAccessMode CombineAccess(EAccessMode a, EAccessMode b) {
  if (a == _UndefinedAccesMode) return b;
  if (b == _UndefinedAccesMode) return a;
  if (a == NI || b == NI) return NI;
  if (a == NA || b == NA) return NA;
  if ((a == RO && b == WO) || (a == WO && b == RO)) return NA;
  if (a == RO || b == RO) return RO;
  if (a == WO || b == WO) return WO;
  return RW;
}

Node& NodeRef::Get(const Node& owner) const {
  if (!node)
    throw GenICam::RuntimeException(owner.Quoted() + " refers to '" + std::string(name) +
                                    "', which is not defined");
  return *node;
}

namespace {
// The elements every node kind shares, read in one pass over the node's elements.
enum class Common : std::uint8_t {
  None,
  DisplayName,
  Description,
  ToolTip,
  DocuURL,
  EventID,
  Visibility,
  ImposedAccessMode,
  IsDeprecated,
  Streamable,
  PollingTime,
  pIsImplemented,
  pIsAvailable,
  pIsLocked,
  pAlias,
  pCastAlias,
  pInvalidator,
};
struct CommonName {
  std::string_view name;
  Common element;
};
constexpr CommonName kCommonNames[] = {
    {"DisplayName", Common::DisplayName},
    {"Description", Common::Description},
    {"ToolTip", Common::ToolTip},
    {"DocuURL", Common::DocuURL},
    {"EventID", Common::EventID},
    {"Visibility", Common::Visibility},
    {"ImposedAccessMode", Common::ImposedAccessMode},
    {"IsDeprecated", Common::IsDeprecated},
    {"Streamable", Common::Streamable},
    {"PollingTime", Common::PollingTime},
    {"pIsImplemented", Common::pIsImplemented},
    {"pIsAvailable", Common::pIsAvailable},
    {"pIsLocked", Common::pIsLocked},
    {"pAlias", Common::pAlias},
    {"pCastAlias", Common::pCastAlias},
    {"pInvalidator", Common::pInvalidator},
};

Common Classify(std::string_view name) {
  for (const CommonName& entry : kCommonNames)
    if (entry.name.size() == name.size() && entry.name[0] == name[0] && entry.name == name)
      return entry.element;
  return Common::None;
}
}  // namespace

Node::Node(NodeMap& map, const Spec& spec)
    : map_(map),
      name_(spec.name),
      kind_(spec.kind),
      xml_(spec.xml),
      offset_(spec.xml.offset_debug()) {
  if (spec.xml.parent() && LocalName(spec.xml.parent().name()) == "StructReg")
    outerXml_ = spec.xml.parent();
  std::string_view ns = spec.Attribute("NameSpace");
  nameSpace_ = EqualsNoCase(ns, "Standard") ? Standard : Custom;
  // Later elements win, as they do for every element read by name.
  for (const Element& element : spec.elements) {
    if (element.name.empty()) continue;
    std::string_view text = element.text;
    switch (Classify(element.name)) {
      case Common::None:
        break;
      case Common::DisplayName:
        displayName_ = text;
        break;
      case Common::Description:
        description_ = text;
        break;
      case Common::ToolTip:
        toolTip_ = text;
        break;
      case Common::DocuURL:
        docuURL_ = text;
        break;
      case Common::EventID:
        eventID_ = text;
        break;
      case Common::Visibility:
        for (const auto& entry : kVisibilityNames)
          if (EqualsNoCase(entry.text, text)) visibility_ = entry.visibility;
        break;
      case Common::ImposedAccessMode:
        if (!text.empty()) imposedAccess_ = ParseAccess(text).value_or(RW);
        break;
      case Common::IsDeprecated:
        if (!text.empty()) deprecated_ = ParseYesNo(text).value_or(false);
        break;
      case Common::Streamable:
        if (!text.empty()) streamable_ = ParseYesNo(text).value_or(false);
        break;
      case Common::PollingTime:
        if (!text.empty()) pollingTime_ = IntElement(spec, "PollingTime", -1);
        break;
      case Common::pIsImplemented:
        if (!text.empty()) isImplemented_.name = text;
        break;
      case Common::pIsAvailable:
        if (!text.empty()) isAvailable_.name = text;
        break;
      case Common::pIsLocked:
        if (!text.empty()) isLocked_.name = text;
        break;
      case Common::pAlias:
        if (!text.empty()) alias_.name = text;
        break;
      case Common::pCastAlias:
        if (!text.empty()) castAlias_.name = text;
        break;
      case Common::pInvalidator:
        if (!text.empty()) invalidators_.push_back(NodeRef{text, nullptr});
        break;
    }
  }
}

Node::~Node() {
  DestroyCallbacks();
}

void Node::SetName(std::string name) {
  ownedName_ = std::move(name);
  name_ = ownedName_;
}

void Node::ReadRef(const Spec& spec, std::string_view element, NodeRef& ref) {
  spec.ForEach(element, [&](const Element& e) {
    if (!e.text.empty()) ref.name = e.text;
  });
}

std::vector<NodeRef> Node::ReadRefs(const Spec& spec, std::string_view element) {
  std::vector<NodeRef> refs;
  spec.ForEach(element, [&](const Element& e) {
    if (!e.text.empty()) refs.push_back(NodeRef{e.text, nullptr});
  });
  return refs;
}

std::int64_t Node::IntElement(const Spec& spec, std::string_view element,
                              std::int64_t fallback) const {
  std::string_view text = spec.Text(element);
  if (text.empty()) return fallback;
  auto value = ParseInt(text);
  if (!value) {
    // Some descriptions write integral elements as floating-point numbers.
    auto real = ParseFloat(text);
    if (!real)
      ThrowLoad(spec, "has a " + std::string(element) + " that is not a number: '" +
                          std::string(text) + "'");
    return SaturatingRound(*real);
  }
  return *value;
}

double Node::FloatElement(const Spec& spec, std::string_view element, double fallback) const {
  std::string_view text = spec.Text(element);
  if (text.empty()) return fallback;
  auto value = ParseFloat(text);
  if (!value)
    ThrowLoad(spec, "has a " + std::string(element) + " that is not a number: '" +
                        std::string(text) + "'");
  return *value;
}

void Node::ThrowLoad(const Spec& spec, const std::string& what) const {
  std::string where;
  if (spec.source) where = " (line " + std::to_string(spec.source->LineOf(offset_)) + ")";
  throw GenICam::RuntimeException(Quoted() + " " + what + where);
}

std::string Node::Quoted() const {
  return "Node '" + std::string(name_) + "'";
}
void Node::ThrowAccess(const std::string& what) const {
  throw GenICam::AccessException(Quoted() + ": " + what);
}
void Node::ThrowRuntime(const std::string& what) const {
  throw GenICam::RuntimeException(Quoted() + ": " + what);
}
void Node::ThrowRange(const std::string& what) const {
  throw GenICam::OutOfRangeException(Quoted() + ": " + what);
}
void Node::ThrowArgument(const std::string& what) const {
  throw GenICam::InvalidArgumentException(Quoted() + ": " + what);
}
void Node::ThrowLogic(const std::string& what) const {
  throw GenICam::LogicalErrorException(Quoted() + ": " + what);
}

gcstring Node::GetName(bool FullQualified) const {
  if (!FullQualified) return gcstring(std::string(name_));
  return gcstring((nameSpace_ == Standard ? "Std::" : "Cust::") + std::string(name_));
}

EVisibility Node::GetVisibility() const {
  Scope scope(map_);
  if (hasImposedVisibility_) return std::max(visibility_, imposedVisibility_);
  return visibility_;
}

gcstring Node::GetDisplayName() const {
  return gcstring(std::string(displayName_.empty() ? name_ : displayName_));
}

gcstring Node::GetToolTip() const {
  return gcstring(std::string(toolTip_));
}

gcstring Node::GetDeviceName() const {
  return map_.GetDeviceName();
}

bool Node::IsFeature() const {
  if (name_ == "Root") return true;
  return std::any_of(parents_.begin(), parents_.end(), [](const Node* parent) {
    return parent->GetPrincipalInterfaceType() == intfICategory;
  });
}

INodeMap* Node::GetNodeMap() const {
  return &map_;
}

void Node::ImposeAccessMode(EAccessMode ImposedAccessMode) {
  Scope scope(map_);
  userAccess_ = ImposedAccessMode;
  map_.NotifyChanged(*this);
}

void Node::ImposeVisibility(EVisibility ImposedVisibility) {
  Scope scope(map_);
  imposedVisibility_ = ImposedVisibility;
  hasImposedVisibility_ = true;
}

void Node::InvalidateNode() {
  Scope scope(map_);
  map_.NotifyChanged(*this);
}

void Node::GetParents(NodeList_t& Parents) const {
  Parents.assign(parents_.begin(), parents_.end());
}

void Node::GetChildren(NodeList_t& Children) const {
  Children.assign(children_.begin(), children_.end());
}

namespace {
void AppendElementProperties(pugi::xml_node xml, std::vector<std::string>& names) {
  for (pugi::xml_attribute attribute : xml.attributes()) {
    std::string_view name = LocalName(attribute.name());
    if (name == "Name" || name == "NameSpace" || name == "MergePriority" || name == "ExposeStatic")
      if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  }
  for (pugi::xml_node child : xml.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string_view name = LocalName(child.name());
    if (name == "StructEntry" || name == "EnumEntry") continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  }
}

// Text and attributes of every child element of that name, tab-separated.
bool CollectProperty(pugi::xml_node xml, std::string_view property, std::string& value,
                     std::string& attributes) {
  bool found = false;
  for (pugi::xml_node child : xml.children()) {
    if (child.type() != pugi::node_element || LocalName(child.name()) != property) continue;
    if (found) {
      value += '\t';
      attributes += '\t';
    }
    found = true;
    value += std::string(Trim(child.child_value()));
    bool firstAttribute = true;
    for (pugi::xml_attribute attribute : child.attributes()) {
      if (!firstAttribute) attributes += ' ';
      firstAttribute = false;
      attributes += attribute.name();
      attributes += '=';
      attributes += attribute.value();
    }
  }
  return found;
}
}  // namespace

void Node::GetPropertyNames(gcstring_vector& PropertyNames) const {
  std::vector<std::string> names;
  AppendElementProperties(xml_, names);
  if (outerXml_) AppendElementProperties(outerXml_, names);
  PropertyNames.assign(names.begin(), names.end());
}

bool Node::GetProperty(const gcstring& PropertyName, gcstring& ValueStr,
                       gcstring& AttributeStr) const {
  ValueStr.clear();
  AttributeStr.clear();
  std::string_view property(PropertyName);
  if (property == "Name") {
    ValueStr = std::string(name_);
    return true;
  }
  if (property == "NameSpace") {
    ValueStr = nameSpace_ == Standard ? "Standard" : "Custom";
    return true;
  }
  std::string value, attributes;
  bool found = CollectProperty(xml_, property, value, attributes);
  if (!found && outerXml_) found = CollectProperty(outerXml_, property, value, attributes);
  ValueStr = std::move(value);
  AttributeStr = std::move(attributes);
  return found;
}

CallbackHandleType Node::RegisterCallback(CNodeCallback* pCallback) {
  if (!pCallback) ThrowLogic("RegisterCallback: NULL pointer dereferenced");
  Scope scope(map_);
  std::shared_ptr<CNodeCallback> owned(pCallback,
                                       [](CNodeCallback* callback) { callback->Destroy(); });
  callbacks_.push_back(owned);
  CallbackHandleType handle = reinterpret_cast<CallbackHandleType>(pCallback);
  CallbackRegistry::Instance().Add(handle, this);
  return handle;
}

bool Node::DeregisterCallback(CallbackHandleType hCallback) {
  std::shared_ptr<CNodeCallback> removed;
  {
    Scope scope(map_);
    auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [&](const auto& callback) {
      return reinterpret_cast<CallbackHandleType>(callback.get()) == hCallback;
    });
    if (it == callbacks_.end()) return false;
    CallbackRegistry::Instance().Remove(hCallback);
    removed = std::move(*it);
    callbacks_.erase(it);
  }
  // Destroyed here, outside the lock, unless a callback run still holds it.
  return true;
}

void Node::DestroyCallbacks() {
  for (const auto& callback : callbacks_)
    CallbackRegistry::Instance().Remove(reinterpret_cast<CallbackHandleType>(callback.get()));
  callbacks_.clear();
}

EAccessMode Node::GetAccessMode() const {
  Node& self = const_cast<Node&>(*this);
  Scope scope(map_);
  return self.Access();
}

EAccessMode Node::Access() {
  if (accessValid_) return cachedAccess_;
  EAccessMode mode = ComputeAccess();
  if (!volatile_) {
    cachedAccess_ = mode;
    accessValid_ = true;
  }
  return mode;
}

bool Node::Flag(const NodeRef& ref) {
  Node& target = ref.Get(*this);
  if (!target.Readable()) return false;
  if (target.IsFloatValued()) return target.EvalFloat(false) != 0.0;
  return target.EvalInt(false) != 0;
}

EAccessMode Node::ComputeAccess() {
  if (isImplemented_ && !Flag(isImplemented_)) return NI;
  if (isAvailable_ && !Flag(isAvailable_)) return NA;
  EAccessMode mode = OwnAccessMode();
  if (mode == NI || mode == NA) return mode;
  if (isLocked_ && Flag(isLocked_)) {
    if (mode == RW)
      mode = RO;
    else if (mode == WO)
      mode = NA;
  }
  mode = CombineAccess(mode, imposedAccess_);
  return CombineAccess(mode, userAccess_);
}

void Node::RequireReadable() {
  EAccessMode mode = Access();
  if (!IsReadableMode(mode))
    ThrowAccess(std::string("not readable (access mode ") + AccessModeName(mode) + ")");
}

void Node::RequireWritable() {
  EAccessMode mode = Access();
  if (!IsWritableMode(mode))
    ThrowAccess(std::string("not writable (access mode ") + AccessModeName(mode) + ")");
}

std::int64_t Node::EvalInt(bool) {
  ThrowLogic("has no integer value");
}
double Node::EvalFloat(bool ignoreCache) {
  return static_cast<double>(EvalInt(ignoreCache));
}
void Node::StoreInt(std::int64_t) {
  ThrowLogic("cannot take an integer value");
}
void Node::StoreFloat(double value) {
  StoreInt(SaturatingRound(value));
}
std::int64_t Node::IntMin() {
  return std::numeric_limits<std::int64_t>::min();
}
std::int64_t Node::IntMax() {
  return std::numeric_limits<std::int64_t>::max();
}
std::int64_t Node::IntInc() {
  return 1;
}
double Node::FloatMin() {
  return IsFloatValued() ? -std::numeric_limits<double>::max() : static_cast<double>(IntMin());
}
double Node::FloatMax() {
  return IsFloatValued() ? std::numeric_limits<double>::max() : static_cast<double>(IntMax());
}

void Node::VisitRefs(const RefVisitor& visit) {
  visit(isImplemented_, RefRole::Value);
  visit(isAvailable_, RefRole::Value);
  visit(isLocked_, RefRole::Value);
  for (NodeRef& ref : invalidators_) visit(ref, RefRole::Invalidator);
  visit(alias_, RefRole::Alias);
  visit(castAlias_, RefRole::Alias);
}

const char* AccessModeName(EAccessMode mode) {
  switch (mode) {
    case NI:
      return "NI";
    case NA:
      return "NA";
    case WO:
      return "WO";
    case RO:
      return "RO";
    case RW:
      return "RW";
    default:
      return "undefined";
  }
}

}  // namespace impl
}  // namespace GenApi

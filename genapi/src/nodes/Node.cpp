#include "nodes/Node.h"

#include <algorithm>

#include "GenICam/Exceptions.h"
#include "description/SourceText.h"
#include "nodemap/NodeMap.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

Node& NodeRef::Get(const Node& owner) const {
  if (!node)
    throw GenICam::RuntimeException(owner.Quoted() + " refers to " + QuoteText(name) +
                                    ", which is not defined");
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

// The common names by length: every element of every node is classified, and most of them
// are none of these, so only the few names of the same length are compared.
struct CommonNamesByLength {
  static constexpr std::size_t kLongest = 17;  // "ImposedAccessMode"
  static constexpr std::size_t kMaxPerLength = 4;
  const CommonName* byLength[kLongest + 1][kMaxPerLength] = {};

  constexpr CommonNamesByLength() {
    for (const CommonName& entry : kCommonNames) {
      const CommonName** slot = byLength[entry.name.size()];
      std::size_t k = 0;
      while (slot[k] != nullptr) ++k;
      slot[k] = &entry;
    }
  }
};
constexpr CommonNamesByLength kCommonNamesByLength;

Common Classify(std::string_view name) {
  if (name.size() > CommonNamesByLength::kLongest) return Common::None;
  for (const CommonName* entry : kCommonNamesByLength.byLength[name.size()]) {
    if (entry == nullptr) break;
    if (entry->name[0] == name[0] && entry->name == name) return entry->element;
  }
  return Common::None;
}
}  // namespace

Node::Node(NodeMap& map, const NodeDefinition& definition)
    : map_(map),
      name_(definition.name),
      kind_(definition.kind),
      offset_(definition.xml.offset_debug()) {
  std::size_t textSize = definition.source ? definition.source->Size() : 0;
  end_ = static_cast<std::uint32_t>(ElementEnd(definition.xml, textSize));
  pugi::xml_node parent = definition.xml.parent();
  if (parent && LocalName(parent.name()) == "StructReg") {
    outerBegin_ = static_cast<std::uint32_t>(ElementBegin(parent));
    outerEnd_ = static_cast<std::uint32_t>(ElementEnd(parent, textSize));
  }
  nameSpace_ = ParseNameSpace(definition.nameSpace, Custom);
  // Later elements win, as they do for every element read by name.
  for (const Element& element : definition.elements) {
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
        if (!text.empty() || rare_) MakeRare().docuURL = text;
        break;
      case Common::EventID:
        if (!text.empty() || rare_) MakeRare().eventID = text;
        break;
      case Common::Visibility:
        visibility_ = ParseVisibility(text, visibility_);
        break;
      case Common::ImposedAccessMode:
        imposedAccess_ = ParseAccessMode(text, RW);
        break;
      case Common::IsDeprecated:
        if (!text.empty()) deprecated_ = ParseYesNo(text).value_or(false);
        break;
      case Common::Streamable:
        if (!text.empty()) streamable_ = ParseYesNo(text).value_or(false);
        break;
      case Common::PollingTime:
        if (!text.empty()) pollingTime_ = IntElement(definition, "PollingTime", -1);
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
        if (!text.empty()) MakeRare().alias.name = text;
        break;
      case Common::pCastAlias:
        if (!text.empty()) MakeRare().castAlias.name = text;
        break;
      case Common::pInvalidator:
        if (!text.empty()) {
          std::vector<NodeRef>& invalidators = MakeRare().invalidators;
          if (invalidators.empty()) invalidators.reserve(definition.Count("pInvalidator"));
          invalidators.push_back(NodeRef{text, nullptr});
        }
        break;
    }
  }
}

Node::~Node() {
  DestroyCallbacks();
}

void Node::SetName(std::initializer_list<std::string_view> parts) {
  name_ = map_.Source().Intern(parts);
}

Node::Rare& Node::MakeRare() {
  if (!rare_) rare_ = std::make_unique<Rare>();
  return *rare_;
}

void Node::DropInvalidators() {
  if (!rare_) return;
  rare_->invalidators = std::vector<NodeRef>();
  if (rare_->docuURL.empty() && rare_->eventID.empty() && !rare_->alias && !rare_->castAlias)
    rare_.reset();
}

gcstring Node::GetDocuURL() const {
  return gcstring(rare_ ? std::string(rare_->docuURL) : std::string());
}

gcstring Node::GetEventID() const {
  return gcstring(rare_ ? std::string(rare_->eventID) : std::string());
}

void Node::ReadRef(const NodeDefinition& definition, std::string_view element, NodeRef& ref) {
  definition.ForEach(element, [&](const Element& e) {
    if (!e.text.empty()) ref.name = e.text;
  });
}

std::vector<NodeRef> Node::ReadRefs(const NodeDefinition& definition, std::string_view element) {
  std::vector<NodeRef> refs;
  refs.reserve(definition.Count(element));  // kept for the map's lifetime: no spare room
  definition.ForEach(element, [&](const Element& e) {
    if (!e.text.empty()) refs.push_back(NodeRef{e.text, nullptr});
  });
  return refs;
}

std::int64_t Node::IntElement(const NodeDefinition& definition, std::string_view element,
                              std::int64_t fallback) const {
  std::string_view text = definition.Text(element);
  if (text.empty()) return fallback;
  auto value = ParseInt(text);
  if (!value) {
    // Some descriptions write integral elements as floating-point numbers.
    auto real = ParseFloat(text);
    if (!real)
      ThrowLoad(definition,
                "has a " + std::string(element) + " that is not a number: " + QuoteText(text));
    return SaturatingRound(*real);
  }
  return *value;
}

double Node::FloatElement(const NodeDefinition& definition, std::string_view element,
                          double fallback) const {
  std::string_view text = definition.Text(element);
  if (text.empty()) return fallback;
  auto value = ParseFloat(text);
  if (!value)
    ThrowLoad(definition,
              "has a " + std::string(element) + " that is not a number: " + QuoteText(text));
  return *value;
}

void Node::ThrowLoad(const NodeDefinition& definition, const std::string& what) const {
  std::string where;
  if (definition.source)
    where = " (line " + std::to_string(definition.source->LineOf(offset_)) + ")";
  throw GenICam::RuntimeException(Quoted() + " " + what + where);
}

std::string Node::Quoted() const {
  return "Node " + QuoteText(name_);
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
  return std::any_of(Parents().begin(), Parents().end(), [](const Node* parent) {
    return parent->GetPrincipalInterfaceType() == intfICategory;
  });
}

INodeMap* Node::GetNodeMap() const {
  return &map_;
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
  NodeSpan parents = this->Parents();
  Parents.assign(parents.begin(), parents.end());
}

void Node::GetChildren(NodeList_t& Children) const {
  NodeSpan children = this->Children();
  Children.assign(children.begin(), children.end());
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
  if (!rare_) return;
  for (NodeRef& ref : rare_->invalidators) visit(ref, RefRole::Invalidator);
  visit(rare_->alias, RefRole::Alias);
  visit(rare_->castAlias, RefRole::Alias);
}

}  // namespace impl
}  // namespace GenApi

#include "nodes/ValueSource.h"

#include "nodemap/NodeMap.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

namespace {
// Literal element text as int and float. Integer kinds accept a float literal (rounded),
// float kinds an integer one.
bool ParseLiteral(std::string_view text, std::int64_t& intValue, double& floatValue) {
  if (auto i = ParseInt(text)) {
    intValue = *i;
    floatValue = static_cast<double>(*i);
    return true;
  }
  if (auto f = ParseFloat(text)) {
    floatValue = *f;
    intValue = SaturatingRound(*f);
    return true;
  }
  return false;
}

[[noreturn]] void BadLiteral(const Node& owner, const Element& element) {
  throw GenICam::RuntimeException(owner.Quoted() + " has a " + std::string(element.name) +
                                  " that is not a number: " + QuoteText(element.text));
}
}  // namespace

std::int64_t Operand::Int(const Node& owner, bool ignoreCache) const {
  if (ref) return ref.Get(owner).EvalInt(ignoreCache);
  return intLiteral;
}

double Operand::Float(const Node& owner, bool ignoreCache) const {
  if (ref) return ref.Get(owner).EvalFloat(ignoreCache);
  return floatLiteral;
}

Operand Operand::Read(Node& owner, const NodeDefinition& definition,
                      std::string_view literalElement, std::string_view refElement, bool) {
  Operand operand;
  definition.ForEach(literalElement, [&](const Element& element) {
    if (!ParseLiteral(element.text, operand.intLiteral, operand.floatLiteral))
      BadLiteral(owner, element);
    operand.hasLiteral = true;
  });
  definition.ForEach(refElement, [&](const Element& element) {
    if (!element.text.empty()) operand.ref.name = element.text;
  });
  return operand;
}

void ValueSource::Load(Node& owner, const NodeDefinition& definition, bool isFloat) {
  isFloat_ = isFloat;
  for (const Element& element : definition.elements) {
    if (element.name == "Value") {
      if (!ParseLiteral(element.text, value_.intValue, value_.floatValue))
        BadLiteral(owner, element);
      present_ = true;
    } else if (element.name == "pValue") {
      direct_.name = element.text;
      present_ = true;
    } else if (element.name == "pIndex") {
      index_.name = element.text;
    } else if (element.name == "ValueIndexed" || element.name == "pValueIndexed") {
      Slot slot;
      auto index = ParseInt(element.xml.attribute("Index").value());
      if (!index)
        throw GenICam::RuntimeException(owner.Quoted() + " has a " + std::string(element.name) +
                                        " without a numeric Index");
      slot.index = *index;
      if (element.name == "ValueIndexed") {
        if (!ParseLiteral(element.text, slot.intValue, slot.floatValue)) BadLiteral(owner, element);
      } else {
        slot.ref.name = element.text;
      }
      indexed_.push_back(slot);
    } else if (element.name == "ValueDefault") {
      if (!ParseLiteral(element.text, default_.intValue, default_.floatValue))
        BadLiteral(owner, element);
      hasDefault_ = true;
    } else if (element.name == "pValueDefault") {
      default_.ref.name = element.text;
      hasDefault_ = true;
    }
  }
  if (index_) present_ = true;
}

void ValueSource::VisitRefs(const Node::RefVisitor& visit) {
  visit(direct_, RefRole::Value);
  visit(index_, RefRole::Value);
  for (Slot& slot : indexed_) visit(slot.ref, RefRole::Value);
  visit(default_.ref, RefRole::Value);
}

ValueSource::Slot* ValueSource::Select(Node& owner, bool ignoreCache) {
  std::int64_t index = index_.Get(owner).EvalInt(ignoreCache);
  for (Slot& slot : indexed_)
    if (slot.index == index) return &slot;
  if (hasDefault_) return &default_;
  return nullptr;
}

ValueSource::Slot& ValueSource::Literal(Node& owner, bool ignoreCache) {
  if (!index_) return value_;
  Slot* slot = Select(owner, ignoreCache);
  if (!slot)
    owner.ThrowRuntime("has no value for index " +
                       std::to_string(index_.Get(owner).EvalInt(ignoreCache)));
  return *slot;
}

Node* ValueSource::Target(Node& owner, bool ignoreCache) {
  if (!present_) Missing(owner);
  if (index_) {
    Slot& slot = Literal(owner, ignoreCache);
    return slot.ref ? &slot.ref.Get(owner) : nullptr;
  }
  return direct_ ? &direct_.Get(owner) : nullptr;
}

Node* ValueSource::Current(Node& owner, bool ignoreCache) {
  if (!index_) return direct_.node;
  if (!index_.node) return nullptr;
  Slot* slot = Select(owner, ignoreCache);
  return slot ? slot->ref.node : nullptr;
}

void ValueSource::Missing(const Node& owner) const {
  owner.ThrowRuntime("has neither Value, pValue nor pIndex");
}

std::int64_t ValueSource::Int(Node& owner, bool ignoreCache) {
  if (!present_) Missing(owner);
  if (!index_) {
    if (direct_) return direct_.Get(owner).EvalInt(ignoreCache);
    return value_.intValue;
  }
  Slot& slot = Literal(owner, ignoreCache);
  if (slot.ref) return slot.ref.Get(owner).EvalInt(ignoreCache);
  return slot.intValue;
}

double ValueSource::Float(Node& owner, bool ignoreCache) {
  if (!present_) Missing(owner);
  if (!index_) {
    if (direct_) return direct_.Get(owner).EvalFloat(ignoreCache);
    return value_.floatValue;
  }
  Slot& slot = Literal(owner, ignoreCache);
  if (slot.ref) return slot.ref.Get(owner).EvalFloat(ignoreCache);
  return slot.floatValue;
}

void ValueSource::StoreInt(Node& owner, std::int64_t value) {
  if (!present_) Missing(owner);
  Slot& slot = Literal(owner, false);
  if (!index_ && direct_) {
    direct_.Get(owner).StoreInt(value);
    return;
  }
  if (slot.ref) {
    slot.ref.Get(owner).StoreInt(value);
    return;
  }
  slot.intValue = value;
  slot.floatValue = static_cast<double>(value);
  owner.Map().NotifyChanged(owner);
}

void ValueSource::StoreFloat(Node& owner, double value) {
  if (!present_) Missing(owner);
  Slot& slot = Literal(owner, false);
  if (!index_ && direct_) {
    direct_.Get(owner).StoreFloat(value);
    return;
  }
  if (slot.ref) {
    slot.ref.Get(owner).StoreFloat(value);
    return;
  }
  slot.floatValue = value;
  slot.intValue = SaturatingRound(value);
  owner.Map().NotifyChanged(owner);
}

EAccessMode ValueSource::Access(Node& owner) {
  if (!present_) return NA;
  if (index_) {
    if (EAccessMode limit = Node::InputLimit(index_); limit != RW) return limit;
    Slot* slot = Select(owner, false);
    if (!slot) return NA;
    return slot->ref ? Node::PassedAccess(slot->ref) : RW;
  }
  if (direct_) return Node::PassedAccess(direct_);
  return RW;
}

}  // namespace impl
}  // namespace GenApi

#include "load/Loader.h"

#include <algorithm>
#include <cstring>

#include "GenICam/Exceptions.h"
#include "nodes/BooleanNode.h"
#include "nodes/CategoryNode.h"
#include "nodes/CommandNode.h"
#include "nodes/EnumerationNode.h"
#include "nodes/FloatNode.h"
#include "nodes/FloatRegNode.h"
#include "nodes/FormulaNodes.h"
#include "nodes/IntRegNode.h"
#include "nodes/IntegerNode.h"
#include "nodes/PortNode.h"
#include "nodes/RegisterNode.h"
#include "nodes/StringNodes.h"
#include "util/Quote.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

namespace {
using Builder = std::unique_ptr<Node> (*)(NodeMap&, const NodeDefinition&);

template <class T>
std::unique_ptr<Node> Make(NodeMap& map, const NodeDefinition& definition) {
  return std::make_unique<T>(map, definition);
}

// Register defaults: IntReg and its relatives are unsigned little-endian and read-only unless
// the description says otherwise; the schema 1.0 ROM kinds are 4-byte big-endian words.
constexpr IntRegNode::Defaults kIntRegDefaults{RO, 0, LittleEndian, Unsigned};
constexpr IntRegNode::Defaults kRomDefaults{RO, 4, BigEndian, Unsigned};
constexpr IntRegNode::Defaults kLockDefaults{RW, 4, BigEndian, Unsigned};

struct Kind {
  std::string_view name;
  Builder build;
};
const Kind kKinds[] = {
    {"Category", Make<CategoryNode>},
    {"Integer", Make<IntegerNode>},
    {"IntReg",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kIntRegDefaults);
     }},
    {"MaskedIntReg",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kIntRegDefaults);
     }},
    {"StructEntry",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kIntRegDefaults);
     }},
    {"Float", Make<FloatNode>},
    {"FloatReg", Make<FloatRegNode>},
    {"Converter", Make<ConverterNode>},
    {"IntConverter", Make<IntConverterNode>},
    {"SwissKnife", Make<SwissKnifeNode>},
    {"IntSwissKnife", Make<IntSwissKnifeNode>},
    {"Boolean", Make<BooleanNode>},
    {"Command", Make<CommandNode>},
    {"String", Make<StringNode>},
    {"StringReg",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<StringRegNode>(m, s, RO);
     }},
    {"Register", Make<RegisterNode>},
    {"Port", Make<PortNode>},
    {"ConfRom",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kRomDefaults);
     }},
    {"IntKey",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kRomDefaults);
     }},
    {"SmartFeature",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kRomDefaults);
     }},
    {"AdvFeatureLock",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<IntRegNode>(m, s, kLockDefaults);
     }},
    {"TextDesc",
     [](NodeMap& m, const NodeDefinition& s) -> std::unique_ptr<Node> {
       return std::make_unique<StringRegNode>(m, s, RO);
     }},
};

// The table's entry, whose name (unlike the document's) outlives the load.
const Kind* FindKind(std::string_view kind) {
  for (const Kind& entry : kKinds)
    if (entry.name == kind) return &entry;
  return nullptr;
}
}  // namespace

Loader::Loader(NodeMap& map, const SourceText& source, std::vector<std::unique_ptr<Node>>& nodes,
               std::unordered_map<std::string_view, Node*>& byName)
    : map_(map), source_(source), nodes_(nodes), byName_(byName) {}

void Loader::Fail(pugi::xml_node xml, const std::string& what) const {
  throw GenICam::RuntimeException(what + " (line " +
                                  std::to_string(source_.LineOf(xml.offset_debug())) + ")");
}

void Loader::Build(pugi::xml_node root) {
  // Groups may nest; walked with an explicit stack so no description can exhaust ours.
  std::vector<pugi::xml_node> pending;
  for (pugi::xml_node child = root.last_child(); child; child = child.previous_sibling())
    pending.push_back(child);
  while (!pending.empty()) {
    pugi::xml_node xml = pending.back();
    pending.pop_back();
    if (xml.type() != pugi::node_element) continue;
    std::string_view kind = LocalName(xml.name());
    if (kind == "Group") {
      for (pugi::xml_node child = xml.last_child(); child; child = child.previous_sibling())
        pending.push_back(child);
      continue;
    }
    try {
      BuildElement(xml, kind);
    } catch (const GenICam::RuntimeException& error) {
      // Every load error says where: those raised without a line get the element's.
      if (std::string_view(error.what()).find("(line ") != std::string_view::npos) throw;
      Fail(xml, error.what());
    }
  }
}

void Loader::FillDefinition(NodeDefinition& definition, std::string_view kind,
                            pugi::xml_node xml) const {
  definition.kind = kind;
  definition.xml = xml;
  definition.source = &source_;
  // The first Name attribute as written and the first NameSpace with any prefix, in one pass.
  definition.name = {};
  definition.nameSpace = {};
  bool named = false, spaced = false;
  for (pugi::xml_attribute attribute = xml.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    if (!named && std::strcmp(name, "Name") == 0) {
      definition.name = source_.Keep(Trim(attribute.value()));
      named = true;
    } else if (!spaced && LocalName(name) == "NameSpace") {
      definition.nameSpace = source_.Keep(attribute.value());
      spaced = true;
    }
  }
  definition.Clear();
  for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element) {
      Element element{LocalName(child.name()), source_.Keep(Trim(child.child_value())), child};
      if (element.name == "IntSwissKnife") definition.hasEmbeddedFormula = true;
      definition.Add(element);
    }
  if (definition.name.empty()) Fail(xml, std::string(kind) + " element without a Name");
}

Node& Loader::Add(std::unique_ptr<Node> node) {
  auto [it, inserted] = byName_.emplace(node->Name(), node.get());
  if (!inserted)
    throw GenICam::RuntimeException("Node " + QuoteText(node->Name()) +
                                    " is defined twice (lines " +
                                    std::to_string(source_.LineOf(it->second->Offset())) + " and " +
                                    std::to_string(source_.LineOf(node->Offset())) + ")");
  nodes_.push_back(std::move(node));
  return *nodes_.back();
}

void Loader::BuildElement(pugi::xml_node xml, std::string_view kind) {
  if (kind == "StructReg") return BuildStruct(xml);
  if (kind == "Enumeration") return BuildEnumeration(xml);
  const Kind* entry = FindKind(kind);
  if (!entry || kind == "StructEntry") return;  // not a node kind of ours: skipped
  FillDefinition(definition_, entry->name, xml);
  Add(entry->build(map_, definition_));
  if (definition_.hasEmbeddedFormula) BuildAddressFormulas(xml);
}

void Loader::BuildAddressFormulas(pugi::xml_node xml) {
  for (pugi::xml_node child : xml.children()) {
    if (child.type() != pugi::node_element || LocalName(child.name()) != "IntSwissKnife") continue;
    NodeDefinition definition;
    FillDefinition(definition, "IntSwissKnife", child);
    Add(std::make_unique<IntSwissKnifeNode>(map_, definition));
  }
}

void Loader::BuildStruct(pugi::xml_node xml) {
  // The StructReg's own elements describe the register every entry lives in; an entry's
  // elements replace those of the same name.
  std::vector<Element> shared;
  for (pugi::xml_node child : xml.children())
    if (child.type() == pugi::node_element && LocalName(child.name()) != "StructEntry")
      shared.push_back(
          Element{LocalName(child.name()), source_.Keep(Trim(child.child_value())), child});
  Builder build = FindKind("StructEntry")->build;
  NodeDefinition definition;
  std::vector<Element> own;
  for (pugi::xml_node entry : xml.children()) {
    if (entry.type() != pugi::node_element || LocalName(entry.name()) != "StructEntry") continue;
    FillDefinition(definition, "StructEntry", entry);
    own = definition.elements;  // an entry has a few elements: compared one by one
    bool embedded = definition.hasEmbeddedFormula;
    definition.Clear();
    definition.hasEmbeddedFormula = embedded;
    for (const Element& element : shared)
      if (std::none_of(own.begin(), own.end(),
                       [&](const Element& mine) { return mine.name == element.name; }))
        definition.Add(element);
    for (const Element& element : own) definition.Add(element);
    Add(build(map_, definition));
  }
  BuildAddressFormulas(xml);
}

void Loader::BuildEnumeration(pugi::xml_node xml) {
  NodeDefinition definition;
  FillDefinition(definition, "Enumeration", xml);
  auto& enumeration =
      static_cast<EnumerationNode&>(Add(std::make_unique<EnumerationNode>(map_, definition)));
  NodeDefinition entryDefinition;
  for (pugi::xml_node entry : xml.children()) {
    if (entry.type() != pugi::node_element || LocalName(entry.name()) != "EnumEntry") continue;
    FillDefinition(entryDefinition, "EnumEntry", entry);
    auto& node = static_cast<EnumEntryNode&>(
        Add(std::make_unique<EnumEntryNode>(map_, entryDefinition, enumeration.Name())));
    enumeration.AddEntry(node);
  }
}

}  // namespace impl
}  // namespace GenApi

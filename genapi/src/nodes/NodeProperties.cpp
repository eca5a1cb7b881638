#include "nodes/Node.h"

#include <algorithm>
#include <string>
#include <vector>

#include "description/SourceText.h"
#include "nodemap/NodeMap.h"
#include "util/Text.h"

namespace GenApi {
namespace impl {

// Properties are the node's description elements as written. The parsed document is gone
// after the load: the node's element is parsed again from the kept text when they are asked
// for, which is rare next to the memory a document would hold for the map's lifetime.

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

// Parses one element from the kept text. What follows it up to `end` (closing tags of its
// parents) stops the parse with an error, after the element itself is complete.
pugi::xml_node ParseElement(pugi::xml_document& document, std::string_view text) {
  document.load_buffer(text.data(), text.size(),
                       pugi::parse_default | pugi::parse_trim_pcdata | pugi::parse_fragment,
                       pugi::encoding_utf8);
  return document.first_child().type() == pugi::node_element ? document.first_child()
                                                             : pugi::xml_node();
}
}  // namespace

struct Node::ParsedElements {
  pugi::xml_document own, outer;
  pugi::xml_node xml, outerXml;
};

void Node::ParseElements(ParsedElements& parsed) const {
  const SourceText& source = map_.Source();
  parsed.xml =
      ParseElement(parsed.own, source.Written(static_cast<std::size_t>(offset_ - 1), end_));
  if (outerEnd_ != 0)
    parsed.outerXml = ParseElement(parsed.outer, source.Written(outerBegin_, outerEnd_));
}

void Node::GetPropertyNames(gcstring_vector& PropertyNames) const {
  ParsedElements parsed;
  ParseElements(parsed);
  std::vector<std::string> names;
  AppendElementProperties(parsed.xml, names);
  if (parsed.outerXml) AppendElementProperties(parsed.outerXml, names);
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
  ParsedElements parsed;
  ParseElements(parsed);
  bool found = CollectProperty(parsed.xml, property, value, attributes);
  if (!found && parsed.outerXml)
    found = CollectProperty(parsed.outerXml, property, value, attributes);
  ValueStr = std::move(value);
  AttributeStr = std::move(attributes);
  return found;
}

}  // namespace impl
}  // namespace GenApi

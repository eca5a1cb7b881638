#include "nodes/Node.h"

#include <algorithm>
#include <string>
#include <vector>

#include "util/Text.h"

namespace GenApi {
namespace impl {

// Properties are the node's description elements as written, read from the parsed document.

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

}  // namespace impl
}  // namespace GenApi

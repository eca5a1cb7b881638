#include "description/NodeDefinition.h"

#include <cstring>

namespace GenApi {
namespace impl {

std::string_view LocalName(const char* qualifiedName) {
  const char* colon = std::strrchr(qualifiedName, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(qualifiedName);
}

std::string_view NodeDefinition::Text(std::string_view elementName) const {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->name == elementName) return it->text;
  return {};
}

bool NodeDefinition::Has(std::string_view elementName) const {
  for (const Element& element : elements)
    if (element.name == elementName) return true;
  return false;
}

std::string_view NodeDefinition::Attribute(std::string_view attributeName) const {
  for (pugi::xml_attribute attribute : xml.attributes())
    if (LocalName(attribute.name()) == attributeName) return attribute.value();
  return {};
}

}  // namespace impl
}  // namespace GenApi

#include "description/NodeDefinition.h"

#include <cstddef>

namespace GenApi {
namespace impl {

// One pass for the last colon and the end: names are short, and every element's is asked.
std::string_view LocalName(const char* qualifiedName) {
  const char* local = qualifiedName;
  const char* end = qualifiedName;
  for (; *end != '\0'; ++end)
    if (*end == ':') local = end + 1;
  return std::string_view(local, static_cast<std::size_t>(end - local));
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

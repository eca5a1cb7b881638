#include "description/NodeDefinition.h"

#include <cstddef>

#include "description/SourceText.h"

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

std::size_t ElementBegin(pugi::xml_node xml) {
  std::ptrdiff_t name = xml.offset_debug();
  return name > 0 ? static_cast<std::size_t>(name - 1) : 0;
}

std::size_t ElementEnd(pugi::xml_node xml, std::size_t textSize) {
  for (pugi::xml_node node = xml; node; node = node.parent())
    if (pugi::xml_node next = node.next_sibling()) {
      std::ptrdiff_t at = next.offset_debug();
      if (at > 0) return static_cast<std::size_t>(at - 1);
    }
  return textSize;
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
    if (LocalName(attribute.name()) == attributeName) return Keep(attribute.value());
  return {};
}

std::string_view NodeDefinition::Keep(std::string_view parsed) const {
  return source ? source->Keep(parsed) : parsed;
}

}  // namespace impl
}  // namespace GenApi

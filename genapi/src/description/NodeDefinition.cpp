#include "description/NodeDefinition.h"

#include <cstddef>
#include <cstring>

#include "description/SourceText.h"

namespace GenApi {
namespace impl {

// Every element's name is asked: the library's string scans beat a loop over characters,
// and names seldom have a prefix at all.
std::string_view LocalName(const char* qualifiedName) {
  std::size_t size = std::strlen(qualifiedName);
  if (std::memchr(qualifiedName, ':', size) == nullptr)
    return std::string_view(qualifiedName, size);
  std::size_t local = size;
  while (qualifiedName[local - 1] != ':') --local;
  return std::string_view(qualifiedName + local, size - local);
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

std::string_view NodeDefinition::FindText(std::string_view elementName) const {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->name == elementName) return it->text.data() ? it->text : std::string_view("", 0);
  return {};
}

std::string_view NodeDefinition::Keep(std::string_view parsed) const {
  return source ? source->Keep(parsed) : parsed;
}

}  // namespace impl
}  // namespace GenApi

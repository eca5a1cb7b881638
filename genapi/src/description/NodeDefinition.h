#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

namespace GenApi {
namespace impl {

// One child element of a node's description: its name (without a namespace prefix) and its
// trimmed text. The name and text of a definition the loader fills outlive the parsed
// document (see SourceText::Keep); element names and the xml handles do not.
struct Element {
  std::string_view name;
  std::string_view text;
  pugi::xml_node xml;
};

// What one node is built from: the node element and its child elements. A StructEntry sees
// the StructReg's elements followed by its own, its own replacing those of the same name.
class NodeDefinition {
 public:
  std::string_view kind;
  std::string_view name;
  std::uint32_t line = 0;
  pugi::xml_node xml;
  std::vector<Element> elements;
  bool hasEmbeddedFormula = false;  // an IntSwissKnife element among them

  // Text of the last element of that name (later ones override), or empty.
  std::string_view Text(std::string_view elementName) const;
  bool Has(std::string_view elementName) const;
  std::string_view Attribute(std::string_view attributeName) const;
  // A view of another text of the parsed document (an attribute's) that outlives it.
  std::string_view Keep(std::string_view parsed) const;

  template <class Function>
  void ForEach(std::string_view elementName, Function&& function) const {
    for (const Element& element : elements)
      if (element.name == elementName) function(element);
  }

  // Set by the loader: maps a document offset to a line number.
  const class SourceText* source = nullptr;
};

std::string_view LocalName(const char* qualifiedName);

// Offset in the parsed text where an element starts (its '<'), and one at or after its end
// before anything that is not its own but closing tags, white space and comments: the start
// of the next sibling of it or of its nearest ancestor that has one, else the text's end.
std::size_t ElementBegin(pugi::xml_node xml);
std::size_t ElementEnd(pugi::xml_node xml, std::size_t textSize);

}  // namespace impl
}  // namespace GenApi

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
  std::string_view nameSpace;  // the NameSpace attribute
  std::uint32_t line = 0;
  pugi::xml_node xml;
  std::vector<Element> elements;    // filled through Add
  bool hasEmbeddedFormula = false;  // an IntSwissKnife element among them

  void Clear() noexcept {
    elements.clear();
    present_ = 0;
    hasEmbeddedFormula = false;
  }
  void Add(const Element& element) {
    elements.push_back(element);
    present_ |= NameBit(element.name);
  }

  // Text of the last element of that name (later ones override), or empty. A node's kind
  // asks for many elements it seldom has: those absent are answered from one bit each.
  std::string_view Text(std::string_view elementName) const {
    return MayHave(elementName) ? FindText(elementName) : std::string_view();
  }
  bool Has(std::string_view elementName) const {
    return MayHave(elementName) && FindText(elementName).data() != nullptr;
  }
  // A view of another text of the parsed document (an attribute's) that outlives it.
  std::string_view Keep(std::string_view parsed) const;

  std::size_t Count(std::string_view elementName) const {
    std::size_t count = 0;
    ForEach(elementName, [&](const Element&) { ++count; });
    return count;
  }

  template <class Function>
  void ForEach(std::string_view elementName, Function&& function) const {
    if (!MayHave(elementName)) return;
    for (const Element& element : elements)
      if (element.name == elementName) function(element);
  }

  // Set by the loader: maps a document offset to a line number.
  const class SourceText* source = nullptr;

 private:
  // One of 64 bits for a name, from its length and three of its characters: the names a
  // kind asks for mostly differ in those.
  static std::uint64_t NameBit(std::string_view name) noexcept {
    if (name.empty()) return 1;
    std::size_t n = name.size();
    unsigned h = static_cast<unsigned>(n) * 37u + static_cast<unsigned char>(name[0]) * 7u +
                 static_cast<unsigned char>(name[n - 1]) * 3u +
                 static_cast<unsigned char>(name[n / 2]);
    return std::uint64_t{1} << (h & 63u);
  }
  bool MayHave(std::string_view name) const noexcept { return (present_ & NameBit(name)) != 0; }
  // The last element's text, or a view with no data when there is none of that name.
  std::string_view FindText(std::string_view elementName) const;

  std::uint64_t present_ = 0;
};

std::string_view LocalName(const char* qualifiedName);

// Offset in the parsed text where an element starts (its '<'), and one at or after its end
// before anything that is not its own but closing tags, white space and comments: the start
// of the next sibling of it or of its nearest ancestor that has one, else the text's end.
std::size_t ElementBegin(pugi::xml_node xml);
std::size_t ElementEnd(pugi::xml_node xml, std::size_t textSize);

}  // namespace impl
}  // namespace GenApi

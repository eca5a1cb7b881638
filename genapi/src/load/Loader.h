#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "description/NodeDefinition.h"
#include "description/SourceText.h"

namespace GenApi {
namespace impl {

class Node;
class NodeMap;

// Turns the children of <RegisterDescription> into nodes, in document order: Group elements
// are flattened, a StructReg gives one node per StructEntry, an Enumeration is followed by
// its entries, and elements of unknown kinds are skipped.
class Loader {
 public:
  Loader(NodeMap& map, const SourceText& source, std::vector<std::unique_ptr<Node>>& nodes,
         std::unordered_map<std::string_view, Node*>& byName);
  void Build(pugi::xml_node root);

 private:
  void BuildElement(pugi::xml_node xml, std::string_view kind);  // kind: its local name
  void BuildStruct(pugi::xml_node xml);
  void BuildEnumeration(pugi::xml_node xml);
  // IntSwissKnife elements inside a register are address terms and nodes of their own.
  void BuildAddressFormulas(pugi::xml_node xml);
  void FillDefinition(NodeDefinition& definition, std::string_view kind, pugi::xml_node xml) const;
  Node& Add(std::unique_ptr<Node> node);
  [[noreturn]] void Fail(pugi::xml_node xml, const std::string& what) const;

  NodeMap& map_;
  const SourceText& source_;
  std::vector<std::unique_ptr<Node>>& nodes_;
  std::unordered_map<std::string_view, Node*>& byName_;
  NodeDefinition definition_;  // reused: one node's elements at a time
};

}  // namespace impl
}  // namespace GenApi

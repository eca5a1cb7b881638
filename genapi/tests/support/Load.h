#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "GenApi/GenApi.h"
#include "support/MemoryPort.h"

namespace genapi_test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline std::string FixturePath(const std::string& name) {
  return std::string(GENAPI_FIXTURE_DIR) + "/" + name;
}

// Connects every port node of the map to one register space.
inline void ConnectAll(GenApi::CNodeMapRef& map, GenApi::IPort& port) {
  GenApi::NodeList_t nodes;
  map._GetNodes(nodes);
  for (GenApi::INode* node : nodes)
    if (node->GetPrincipalInterfaceType() == GenApi::intfIPort)
      map._Connect(&port, node->GetName());
}

// A map loaded from text and wired to its own register space.
struct LoadedMap {
  GenApi::CNodeMapRef map;
  MemoryPort port;

  explicit LoadedMap(const std::string& xml) {
    map._LoadXMLFromString(xml);
    ConnectAll(map, port);
  }
  GenApi::INode* Node(const char* name) { return map._GetNode(name); }
};

// A minimal description around some node elements.
inline std::string Describe(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<RegisterDescription ModelName=\"Test\" VendorName=\"Test\" StandardNameSpace=\"None\" "
         "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" "
         "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n" +
         body + "\n<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

}  // namespace genapi_test

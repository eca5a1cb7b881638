// Feeds arbitrary bytes to _LoadXMLFromString, then reads (and rewrites) every node of what
// loaded over a zero register space. Only GenICam exceptions may come out; anything else, a
// crash, a sanitizer report or a hang is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GenApi/GenApi.h"

namespace {

class ZeroPort : public GenApi::IPort {
 public:
  void Read(void* buffer, std::int64_t, std::int64_t length) override {
    if (length > 0) std::memset(buffer, 0, static_cast<std::size_t>(length));
  }
  void Write(const void*, std::int64_t, std::int64_t) override {}
  GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
};

void Exercise(GenApi::INode* node) {
  using namespace GenApi;
  try {
    node->GetAccessMode();
    NodeList_t related;
    node->GetParents(related);
    node->GetChildren(related);
    gcstring value, attribute;
    node->GetProperty("pValue", value, attribute);
    if (CIntegerPtr integer = node) {
      std::int64_t current = integer->GetValue();
      integer->GetMin();
      integer->GetMax();
      integer->GetInc();
      integer->SetValue(current, false);
    } else if (CFloatPtr real = node) {
      double current = real->GetValue();
      real->GetMin();
      real->GetMax();
      real->SetValue(current, false);
    } else if (CEnumerationPtr enumeration = node) {
      NodeList_t entries;
      enumeration->GetEntries(entries);
      gcstring symbolic = **enumeration;
      *enumeration = symbolic;
    } else if (CBooleanPtr flag = node) {
      flag->SetValue(!flag->GetValue());
    } else if (CStringPtr text = node) {
      text->SetValue(text->GetValue());
    } else if (CCommandPtr command = node) {
      command->Execute();
      command->IsDone();
    } else if (CRegisterPtr reg = node) {
      reg->FromString(reg->ToString());
    } else if (CCategoryPtr category = node) {
      FeatureList_t features;
      category->GetFeatures(features);
    }
  } catch (const GenICam::GenericException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GenApi::CNodeMapRef map;
  try {
    map._LoadXMLFromString(GenICam::gcstring(reinterpret_cast<const char*>(data), size));
  } catch (const GenICam::GenericException&) {
    return 0;
  }
  ZeroPort port;
  GenApi::NodeList_t nodes;
  map._GetNodes(nodes);
  for (GenApi::INode* node : nodes)
    if (node->GetPrincipalInterfaceType() == GenApi::intfIPort)
      map._Connect(&port, node->GetName());
  for (GenApi::INode* node : nodes) Exercise(node);
  map._Poll(1000);
  return 0;
}

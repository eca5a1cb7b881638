// NodeMap::Load lives with the loader: the node map is built by it, so it stands below it.
#include <string>

#include "GenICam/Exceptions.h"
#include "description/NodeDefinition.h"
#include "description/SourceText.h"
#include "load/Linker.h"
#include "load/Loader.h"
#include "nodemap/NodeMap.h"
#include "nodes/Node.h"
#include "util/Quote.h"

namespace GenApi {
namespace impl {

namespace {
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_trim_pcdata | pugi::parse_embed_pcdata;
}  // namespace

void NodeMap::Load(std::string_view text) {
  source_ = std::make_unique<SourceText>(text);
  {
    // The parsed document lives only while the nodes are built.
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer_inplace(
        source_->Data(), source_->Size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
      throw GenICam::RuntimeException(std::string("Malformed description: ") +
                                      result.description() + " (line " +
                                      std::to_string(source_->LineOf(result.offset)) + ")");
    pugi::xml_node root = document.document_element();
    if (LocalName(root.name()) != "RegisterDescription")
      throw GenICam::RuntimeException("Not a GenICam description: the root element is '" +
                                      std::string(root.name()) +
                                      "', not RegisterDescription (line " +
                                      std::to_string(source_->LineOf(root.offset_debug())) + ")");
    Loader loader(*this, *source_, nodes_, byName_);
    loader.Build(root);
  }
  Linker::Link(*this, *source_);
  for (const auto& node : nodes_)
    if (node->GetPollingTime() > 0) polled_.push_back(Polled{node.get(), 0});
  // The nodes' texts are the written ones or in the pool by now.
  source_->Restore();
}

}  // namespace impl
}  // namespace GenApi

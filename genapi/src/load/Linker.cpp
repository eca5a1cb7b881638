#include "load/Linker.h"

#include <algorithm>
#include <string>
#include <vector>

#include "GenICam/Exceptions.h"
#include "load/SourceText.h"
#include "nodemap/NodeMap.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

namespace {
enum LinkList { kChild = 0, kValue = 1, kDependentIn = 2, kDependentOut = 3 };

// Adds target to list once per linking pass of one source node (stamp).
bool FirstTime(Node& target, LinkList list, std::uint32_t stamp) {
  if (target.linkMarks[list] == stamp) return false;
  target.linkMarks[list] = stamp;
  return true;
}

struct Graph {
  std::vector<std::vector<Node*>> edges;  // value and copy edges, by node index
};

std::string Line(const SourceText& source, const Node& node) {
  return "line " + std::to_string(source.LineOf(node.Offset()));
}

// Depth-first search without recursion: finds cycles, the nesting depth and which nodes are
// volatile (post-order, children first).
void CheckGraph(NodeMap& map, const Graph& graph, const SourceText& source) {
  const auto& nodes = map.Nodes();
  enum : std::uint8_t { kWhite, kGray, kBlack };
  std::vector<std::uint8_t> color(nodes.size(), kWhite);
  std::vector<std::uint32_t> height(nodes.size(), 0);
  struct Frame {
    Node* node;
    std::size_t next;
  };
  std::vector<Frame> stack;
  for (const auto& start : nodes) {
    if (color[start->index] != kWhite) continue;
    stack.push_back(Frame{start.get(), 0});
    color[start->index] = kGray;
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const auto& children = graph.edges[frame.node->index];
      if (frame.next < children.size()) {
        Node* child = children[frame.next++];
        if (color[child->index] == kGray) {
          std::string path;
          auto first = std::find_if(stack.begin(), stack.end(),
                                    [&](const Frame& f) { return f.node == child; });
          for (auto it = first; it != stack.end(); ++it)
            path += std::string(it->node->Name()) + " -> ";
          path += std::string(child->Name());
          throw GenICam::RuntimeException("Reference cycle in the description: " + path + " (" +
                                          Line(source, *child) + ")");
        }
        if (color[child->index] == kWhite) {
          color[child->index] = kGray;
          stack.push_back(Frame{child, 0});
        }
        continue;
      }
      Node* node = frame.node;
      std::uint32_t depth = 0;
      bool isVolatile = node->OwnVolatile();
      for (Node* child : children) depth = std::max(depth, height[child->index]);
      for (Node* child : node->ValueChildren()) isVolatile = isVolatile || child->Volatile();
      height[node->index] = depth + 1;
      if (height[node->index] > Linker::kMaxDepth)
        throw GenICam::RuntimeException(
            "Node '" + std::string(node->Name()) + "': references nest deeper than " +
            std::to_string(Linker::kMaxDepth) + " levels (" + Line(source, *node) + ")");
      node->SetVolatile(isVolatile);
      color[node->index] = kBlack;
      stack.pop_back();
    }
  }
}
}  // namespace

void Linker::Link(NodeMap& map, const SourceText& source) {
  const auto& nodes = map.Nodes();
  Graph graph;
  graph.edges.resize(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->index = static_cast<std::uint32_t>(i);

  for (const auto& owned : nodes) {
    Node& node = *owned;
    std::uint32_t stamp = map.NextMark();
    node.VisitRefs([&](NodeRef& ref, RefRole role) {
      if (ref.name.empty()) return;
      if (!ref.node) ref.node = map.Find(ref.name);
      Node* target = ref.node;
      if (!target) return;  // not defined: raised when used, naming both
      if (role != RefRole::Invalidator && FirstTime(*target, kChild, stamp)) {
        node.Children().push_back(target);
        target->Parents().push_back(&node);
      }
      switch (role) {
        case RefRole::Value:
          if (FirstTime(*target, kValue, stamp)) {
            node.ValueChildren().push_back(target);
            graph.edges[node.index].push_back(target);
          }
          if (FirstTime(*target, kDependentIn, stamp)) target->Dependents().push_back(&node);
          break;
        case RefRole::Invalidator:
          if (FirstTime(*target, kDependentIn, stamp)) target->Dependents().push_back(&node);
          break;
        case RefRole::Selected:
          if (FirstTime(*target, kDependentOut, stamp)) node.Dependents().push_back(target);
          break;
        case RefRole::Copy:
          graph.edges[node.index].push_back(target);
          break;
        case RefRole::Feature:
        case RefRole::Alias:
          break;
      }
    });
  }
  CheckGraph(map, graph, source);
  for (const auto& node : nodes) node->Linked();
}

}  // namespace impl
}  // namespace GenApi

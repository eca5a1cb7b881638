#include "load/Linker.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "GenICam/Exceptions.h"
#include "description/SourceText.h"
#include "nodemap/NodeMap.h"
#include "nodes/Node.h"
#include "util/Quote.h"

namespace GenApi {
namespace impl {

namespace {
enum LinkList { kChild = 0, kValue = 1, kDependentIn = 2, kDependentOut = 3, kCopy = 4 };

// Which source node last added each node to each list: a target joins a list once per source.
class LinkMarks {
 public:
  explicit LinkMarks(std::size_t nodes) : marks_(nodes * 4, 0) {}
  bool FirstTime(const Node& target, LinkList list, std::uint32_t stamp) {
    std::uint32_t& mark = marks_[target.index * 4 + list];
    if (mark == stamp) return false;
    mark = stamp;
    return true;
  }

 private:
  std::vector<std::uint32_t> marks_;
};

// Edges of nodes that copy their value (value edges first), by node index; empty for the rest,
// whose value edges are their ValueChildren.
struct Graph {
  std::vector<std::vector<Node*>> edges;
  NodeSpan Of(const Node& node) const {
    const auto& own = edges[node.index];
    if (own.empty()) return node.ValueChildren();
    return NodeSpan(own.data(), static_cast<std::uint32_t>(own.size()));
  }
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
      const auto& children = graph.Of(*frame.node);
      if (frame.next < children.size()) {
        Node* child = children[frame.next++];
        if (color[child->index] == kGray) {
          std::string path;
          auto first = std::find_if(stack.begin(), stack.end(),
                                    [&](const Frame& f) { return f.node == child; });
          for (auto it = first; it != stack.end(); ++it)
            path += std::string(it->node->Name()) + " -> ";
          path += std::string(child->Name());
          throw GenICam::RuntimeException("Reference cycle in the description: " +
                                          ExcerptText(path) + " (" + Line(source, *child) + ")");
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
            "Node " + QuoteText(node->Name()) + ": references nest deeper than " +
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
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->index = static_cast<std::uint32_t>(i);

  // First every resolved edge, once per source, target and list; then each node's lists are
  // filled at their final size (growing thousands of small vectors one by one is most of
  // the cost of linking otherwise).
  struct Edge {
    Node* source;
    Node* target;
    LinkList list;
  };
  std::vector<Edge> edges;
  edges.reserve(nodes.size() * 8);  // the large camera descriptions fit without regrowing
  LinkMarks marks(nodes.size());
  auto FirstTime = [&marks](const Node& target, LinkList list, std::uint32_t stamp) {
    return marks.FirstTime(target, list, stamp);
  };
  for (const auto& owned : nodes) {
    Node& node = *owned;
    std::uint32_t stamp = node.index + 1;
    node.VisitRefs([&](NodeRef& ref, RefRole role) {
      if (ref.name.empty()) return;
      if (!ref.node) ref.node = map.Find(ref.name);
      Node* target = ref.node;
      if (!target) return;  // not defined: raised when used, naming both
      if (role != RefRole::Invalidator && FirstTime(*target, kChild, stamp))
        edges.push_back(Edge{&node, target, kChild});
      switch (role) {
        case RefRole::Value:
          if (FirstTime(*target, kValue, stamp)) edges.push_back(Edge{&node, target, kValue});
          if (FirstTime(*target, kDependentIn, stamp))
            edges.push_back(Edge{target, &node, kDependentIn});
          break;
        case RefRole::Invalidator:
          if (FirstTime(*target, kDependentIn, stamp))
            edges.push_back(Edge{target, &node, kDependentIn});
          break;
        case RefRole::Selected:
          if (FirstTime(*target, kDependentOut, stamp))
            edges.push_back(Edge{&node, target, kDependentOut});
          break;
        case RefRole::Copy:
          edges.push_back(Edge{&node, target, kCopy});
          break;
        case RefRole::Feature:
        case RefRole::Alias:
          break;
      }
    });
  }

  // Counts per node and list, then one array holding every node's four runs in turn.
  enum { kChildren, kParents, kValues, kDependents, kLists };
  std::vector<std::uint32_t> counts(nodes.size() * kLists), copies(nodes.size());
  auto count = [&](const Node* node, int list) -> std::uint32_t& {
    return counts[node->index * kLists + list];
  };
  for (const Edge& edge : edges) {
    switch (edge.list) {
      case kChild:
        ++count(edge.source, kChildren);
        ++count(edge.target, kParents);
        break;
      case kValue:
        ++count(edge.source, kValues);
        break;
      case kDependentIn:
      case kDependentOut:
        ++count(edge.source, kDependents);
        break;
      case kCopy:
        ++copies[edge.source->index];
        break;
    }
  }
  // The counts become each run's start (a running sum); filling moves them to its end.
  std::uint32_t total = 0;
  for (std::uint32_t& n : counts) total += std::exchange(n, total);
  std::vector<Node*>& store = map.EdgeStore();
  store.assign(total, nullptr);
  Graph graph;
  graph.edges.resize(nodes.size());
  for (const Edge& edge : edges) {
    switch (edge.list) {
      case kChild:
        store[count(edge.source, kChildren)++] = edge.target;
        store[count(edge.target, kParents)++] = edge.source;
        break;
      case kValue:
        store[count(edge.source, kValues)++] = edge.target;
        break;
      case kDependentIn:
      case kDependentOut:
        store[count(edge.source, kDependents)++] = edge.target;
        break;
      case kCopy:
        graph.edges[edge.source->index].push_back(edge.target);
        break;
    }
  }
  // Run k of node i ends at counts[i * kLists + k] and starts where run k - 1 ended.
  std::uint32_t start = 0;
  std::uint32_t sizes[kLists];
  for (const auto& node : nodes) {
    Node* const* first = store.data() + start;
    for (int list = 0; list < kLists; ++list) {
      std::uint32_t end = count(node.get(), list);
      sizes[list] = end - start;
      start = end;
    }
    node->SetEdges(first, sizes[kChildren], sizes[kParents], sizes[kValues], sizes[kDependents]);
  }
  // The search follows the value edges and, for the few nodes that copy their value, the
  // copy edges too.
  for (const auto& node : nodes)
    if (copies[node->index] != 0)
      graph.edges[node->index].insert(graph.edges[node->index].begin(),
                                      node->ValueChildren().begin(), node->ValueChildren().end());
  CheckGraph(map, graph, source);
  for (const auto& node : nodes) {
    node->DropInvalidators();
    node->Linked();
  }
}

}  // namespace impl
}  // namespace GenApi

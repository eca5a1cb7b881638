#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GenApi/INodeMap.h"
#include "description/SourceText.h"

namespace GenApi {
namespace impl {

class Node;
class FormulaCache;

// A loaded description. Owns the description's text (node texts point into it), the nodes
// and the recursive lock that serialises every operation on them. The parsed document lives
// only while the map is built.
class NodeMap final : public INodeMap {
 public:
  explicit NodeMap(std::string deviceName);
  ~NodeMap() override;
  NodeMap(const NodeMap&) = delete;
  NodeMap& operator=(const NodeMap&) = delete;

  // Parses and builds; raises RuntimeException on an unusable description. Called once.
  void Load(std::string_view text);

  // INodeMap
  void GetNodes(NodeList_t& Nodes) const override;
  INode* GetNode(const gcstring& Name) const override;
  void InvalidateNodes() const override;
  bool Connect(IPort* pPort, const gcstring& PortName) const override;
  bool Connect(IPort* pPort) const override;
  gcstring GetDeviceName() const override { return deviceName_; }
  void Poll(std::int64_t ElapsedTime) override;
  CLock& GetLock() const override { return lock_; }
  std::uint64_t GetNumNodes() const override { return nodes_.size(); }

  // ---- engine side ----
  Node* Find(std::string_view name) const;
  const SourceText& Source() const { return *source_; }
  const std::vector<std::unique_ptr<Node>>& Nodes() const { return nodes_; }

  // Operation scope bookkeeping (see Scope).
  void Enter();
  void Leave(bool unwinding);

  // A node's value changed or went stale: every node depending on it loses its caches, and
  // all of them get their callbacks at the end of the outermost operation.
  void NotifyChanged(Node& root);
  std::uint32_t NextMark() noexcept;
  // Formulas compiled so far; only under the lock.
  FormulaCache& Formulas() { return *formulas_; }
  // Every node's edges in one array, filled once by the linker; nodes hold runs of it.
  std::vector<Node*>& EdgeStore() { return edges_; }

 private:
  void InvalidateAll() const;

  std::string deviceName_;
  std::unique_ptr<SourceText> source_;
  std::vector<std::unique_ptr<Node>> nodes_;
  std::unordered_map<std::string_view, Node*> byName_;
  std::vector<Node*> edges_;
  struct Polled {
    Node* node;
    std::int64_t elapsed;  // since it was last invalidated
  };
  std::vector<Polled> polled_;
  std::unique_ptr<FormulaCache> formulas_;

  mutable CLock lock_;
  int depth_ = 0;
  std::uint32_t mark_ = 0;
  std::vector<Node*> pending_;
};

// Holds the node map's lock for one public operation. When the outermost operation ends,
// the callbacks of every node it changed run: cbPostInsideLock ones before the lock is
// released, cbPostOutsideLock ones right after.
class Scope {
 public:
  explicit Scope(NodeMap& map) : map_(map), uncaught_(std::uncaught_exceptions()) { map_.Enter(); }
  ~Scope() noexcept(false) { map_.Leave(std::uncaught_exceptions() > uncaught_); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  NodeMap& map_;
  int uncaught_;
};

}  // namespace impl
}  // namespace GenApi

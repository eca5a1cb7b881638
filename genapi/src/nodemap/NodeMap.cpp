#include "nodemap/NodeMap.h"

#include <limits>

#include "GenICam/Exceptions.h"
#include "description/NodeDefinition.h"
#include "nodes/FormulaSet.h"
#include "nodes/Node.h"
#include "nodes/PortNode.h"
#include "util/Quote.h"

namespace GenApi {
namespace impl {

namespace {
// A callback storm (callbacks that keep changing nodes whose callbacks change them back) is
// cut after this many rounds instead of looping for ever.
constexpr int kMaxCallbackRounds = 64;

std::string_view WithoutNameSpace(std::string_view name) {
  for (std::string_view prefix : {std::string_view("Std::"), std::string_view("Cust::")})
    if (name.substr(0, prefix.size()) == prefix) return name.substr(prefix.size());
  return name;
}
}  // namespace

NodeMap::NodeMap(std::string deviceName)
    : deviceName_(std::move(deviceName)), formulas_(std::make_unique<FormulaCache>()) {}

NodeMap::~NodeMap() {
  // Callbacks go first, while every node they may name still exists.
  for (const auto& node : nodes_) node->DestroyCallbacks();
  nodes_.clear();
}

Node* NodeMap::Find(std::string_view name) const {
  auto it = byName_.find(WithoutNameSpace(name));
  return it == byName_.end() ? nullptr : it->second;
}

void NodeMap::GetNodes(NodeList_t& Nodes) const {
  Nodes.clear();
  Nodes.reserve(nodes_.size());
  for (const auto& node : nodes_) Nodes.push_back(node.get());
}

INode* NodeMap::GetNode(const gcstring& Name) const {
  return Find(std::string_view(Name));
}

void NodeMap::InvalidateAll() const {
  for (const auto& node : nodes_) node->DropCaches();
}

void NodeMap::InvalidateNodes() const {
  NodeMap& self = const_cast<NodeMap&>(*this);
  Scope scope(self);
  for (const auto& node : nodes_) {
    node->DropCaches();
    if (node->HasCallbacks() && !node->pending) {
      node->pending = true;
      self.pending_.push_back(node.get());
    }
  }
}

bool NodeMap::Connect(IPort* pPort, const gcstring& PortName) const {
  NodeMap& self = const_cast<NodeMap&>(*this);
  Scope scope(self);
  auto* port = dynamic_cast<PortNode*>(Find(std::string_view(PortName)));
  if (!port) return false;
  port->Connect(pPort);
  // Everything cached came from (or was refused by) the old connection.
  InvalidateAll();
  return true;
}

bool NodeMap::Connect(IPort* pPort) const {
  return Connect(pPort, "Device");
}

void NodeMap::Poll(std::int64_t ElapsedTime) {
  if (ElapsedTime <= 0) return;
  Scope scope(*this);
  for (Polled& polled : polled_) {
    std::int64_t period = polled.node->GetPollingTime();
    polled.elapsed = polled.elapsed > std::numeric_limits<std::int64_t>::max() - ElapsedTime
                         ? std::numeric_limits<std::int64_t>::max()
                         : polled.elapsed + ElapsedTime;
    if (polled.elapsed >= period) {
      polled.elapsed = 0;
      NotifyChanged(*polled.node);
    }
  }
}

std::uint32_t NodeMap::NextMark() noexcept {
  if (++mark_ == 0) {
    // Wrapped: old marks could pass for new ones, so every node starts afresh.
    for (const auto& node : nodes_) node->mark = 0;
    mark_ = 1;
  }
  return mark_;
}

void NodeMap::NotifyChanged(Node& root) {
  std::uint32_t stamp = NextMark();
  std::vector<Node*> stack{&root};
  root.mark = stamp;
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    node->DropCaches();
    if (node->HasCallbacks() && !node->pending) {
      node->pending = true;
      pending_.push_back(node);
    }
    for (Node* dependent : node->Dependents())
      if (dependent->mark != stamp) {
        dependent->mark = stamp;
        stack.push_back(dependent);
      }
  }
}

void NodeMap::Enter() {
  lock_.Lock();
  ++depth_;
}

void NodeMap::Leave(bool unwinding) {
  if (depth_ > 1 || pending_.empty()) {
    --depth_;
    lock_.Unlock();
    return;
  }
  // Outermost operation with changes: run the callbacks. depth_ stays 1 meanwhile, so
  // operations the callbacks make join this round instead of firing on their own.
  std::exception_ptr failure;
  std::vector<std::shared_ptr<CNodeCallback>> outside;
  std::vector<std::shared_ptr<CNodeCallback>> inside;
  for (int round = 0; round < kMaxCallbackRounds && !pending_.empty(); ++round) {
    std::vector<Node*> batch;
    batch.swap(pending_);
    inside.clear();
    for (Node* node : batch) {
      node->pending = false;
      for (const auto& callback : node->Callbacks()) {
        if (callback->GetCallbackType() == cbPostOutsideLock)
          outside.push_back(callback);
        else
          inside.push_back(callback);
      }
    }
    // The copies keep callbacks alive should one deregister another.
    for (const auto& callback : inside) {
      try {
        (*callback)(cbPostInsideLock);
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
  }
  for (Node* node : pending_) node->pending = false;
  pending_.clear();
  --depth_;
  lock_.Unlock();
  for (const auto& callback : outside) {
    try {
      (*callback)(cbPostOutsideLock);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  outside.clear();
  if (failure && !unwinding) std::rethrow_exception(failure);
}

}  // namespace impl
}  // namespace GenApi

#include "nodemap/CallbackRegistry.h"

#include "GenApi/NodeCallback.h"
#include "nodes/Node.h"

namespace GenApi {
namespace impl {

CallbackRegistry& CallbackRegistry::Instance() {
  // Never destroyed: node maps of static objects may outlive a function-local static.
  static CallbackRegistry* registry = new CallbackRegistry;
  return *registry;
}

void CallbackRegistry::Add(CallbackHandleType handle, Node* node) {
  std::lock_guard<std::mutex> guard(mutex_);
  nodes_[handle] = node;
}

void CallbackRegistry::Remove(CallbackHandleType handle) {
  std::lock_guard<std::mutex> guard(mutex_);
  nodes_.erase(handle);
}

Node* CallbackRegistry::Find(CallbackHandleType handle) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = nodes_.find(handle);
  return it == nodes_.end() ? nullptr : it->second;
}

}  // namespace impl

bool Deregister(CallbackHandleType hCallback) {
  if (hCallback == 0) return false;
  impl::Node* node = impl::CallbackRegistry::Instance().Find(hCallback);
  // The registry lock is not held here: the node takes its map's lock, and a callback that
  // runs under that lock may itself call Deregister.
  return node && node->DeregisterCallback(hCallback);
}

}  // namespace GenApi

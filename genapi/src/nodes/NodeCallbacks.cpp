#include "nodes/Node.h"

#include <algorithm>
#include <memory>

#include "nodemap/CallbackRegistry.h"
#include "nodemap/NodeMap.h"

namespace GenApi {
namespace impl {

CallbackHandleType Node::RegisterCallback(CNodeCallback* pCallback) {
  if (!pCallback) ThrowLogic("RegisterCallback: NULL pointer dereferenced");
  Scope scope(map_);
  std::shared_ptr<CNodeCallback> owned(pCallback,
                                       [](CNodeCallback* callback) { callback->Destroy(); });
  Callbacks().push_back(owned);
  CallbackHandleType handle = reinterpret_cast<CallbackHandleType>(pCallback);
  CallbackRegistry::Instance().Add(handle, this);
  return handle;
}

bool Node::DeregisterCallback(CallbackHandleType hCallback) {
  std::shared_ptr<CNodeCallback> removed;
  {
    Scope scope(map_);
    if (!callbacks_) return false;
    auto it = std::find_if(callbacks_->begin(), callbacks_->end(), [&](const auto& callback) {
      return reinterpret_cast<CallbackHandleType>(callback.get()) == hCallback;
    });
    if (it == callbacks_->end()) return false;
    CallbackRegistry::Instance().Remove(hCallback);
    removed = std::move(*it);
    callbacks_->erase(it);
  }
  // Destroyed here, outside the lock, unless a callback run still holds it.
  return true;
}

Node::CallbackList& Node::MakeCallbacks() {
  callbacks_ = std::make_unique<CallbackList>();
  return *callbacks_;
}

void Node::DestroyCallbacks() {
  if (!callbacks_) return;
  for (const auto& callback : *callbacks_)
    CallbackRegistry::Instance().Remove(reinterpret_cast<CallbackHandleType>(callback.get()));
  callbacks_->clear();
}

}  // namespace impl
}  // namespace GenApi

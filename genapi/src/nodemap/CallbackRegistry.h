#pragma once

#include <mutex>
#include <unordered_map>

#include "GenApi/Types.h"

namespace GenApi {
namespace impl {

class Node;

// Process-wide list of live callback handles and their nodes, so that Deregister with a stale
// handle (its node map already gone) is refused instead of touching freed memory.
class CallbackRegistry {
 public:
  static CallbackRegistry& Instance();
  void Add(CallbackHandleType handle, Node* node);
  void Remove(CallbackHandleType handle);
  Node* Find(CallbackHandleType handle);

 private:
  std::mutex mutex_;
  std::unordered_map<CallbackHandleType, Node*> nodes_;
};

}  // namespace impl
}  // namespace GenApi

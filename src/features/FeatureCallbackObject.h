// The object a feature registers with GenApi: it runs the host's change callback.
#pragma once

#include <GenApi/INode.h>

#include <functional>
#include <utility>

namespace KdGenericDeviceAccess::detail {

class FeatureCallbackObject {
 public:
  explicit FeatureCallbackObject(std::function<void()> callback) : callback_(std::move(callback)) {}

  // GenApi's node callback: the node is not needed; the host's failures are not caught here.
  void OnNodeCallback(GenApi::INode* /*node*/) {
    if (callback_) callback_();
  }

 private:
  std::function<void()> callback_;
};

}  // namespace KdGenericDeviceAccess::detail

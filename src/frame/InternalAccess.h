// The library's side of the public classes: the key their library-internal constructors take,
// their state and handles, and the internal log calls. Hosts see none of it.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "KdGenericDeviceAccess/Globals.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

// Its accessors are templates, so that the frame needs none of the classes they open.
struct InternalAccess {
  static LibraryKey Key() noexcept { return {}; }

  // The shared state of a module object or an event.
  template <typename Object>
  static const auto& State(const Object& object) noexcept {
    return object.state_;
  }

  // A CBuffer's producer handle and parent stream.
  template <typename Buffer>
  static void* Handle(const Buffer& buffer) noexcept {
    return buffer.bufferHandle_;
  }
  template <typename Buffer>
  static const std::shared_ptr<DataStreamState>& Parent(const Buffer& buffer) noexcept {
    return buffer.parent_;
  }

  static void Log(const std::string& line) noexcept { CGlobals::Log(line); }
  static void LogException(std::exception_ptr failure, const std::string& messageKey,
                           const std::string& context) noexcept {
    CGlobals::LogException(std::move(failure), messageKey, context);
  }
};

}  // namespace KdGenericDeviceAccess::detail

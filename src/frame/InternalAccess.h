// The library's side of the public classes: the key their library-internal constructors take,
// their state and handles, and the internal log calls. Hosts see none of it.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/Globals.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess::detail {

struct InternalAccess {
  static LibraryKey Key() noexcept { return {}; }

  // The shared state of a module object or an event.
  template <typename Object>
  static const auto& State(const Object& object) noexcept {
    return object.state_;
  }

  static void* Handle(const CBuffer& buffer) noexcept { return buffer.bufferHandle_; }
  static const std::shared_ptr<DataStreamState>& Parent(const CBuffer& buffer) noexcept {
    return buffer.parent_;
  }

  static void Log(const std::string& line) noexcept { CGlobals::Log(line); }
  static void LogException(std::exception_ptr failure, const std::string& messageKey,
                           const std::string& context) noexcept {
    CGlobals::LogException(std::move(failure), messageKey, context);
  }
};

}  // namespace KdGenericDeviceAccess::detail

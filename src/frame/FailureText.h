// The exception-to-text rule of the library's caught-failure lines.
#pragma once

#include <exception>
#include <string>

namespace KdGenericDeviceAccess::detail {

// A failure raised outside C++ (a foreign exception the unwinder delivered), captured with
// the description the library can give of it.
struct SystemFailure {
  std::string description;
};

// The failure being handled, as an object that can be re-raised: a C++ exception as itself,
// a foreign exception as a SystemFailure. Call only inside a catch handler.
std::exception_ptr CaptureCurrentFailure() noexcept;

// std::exception: what(); SystemFailure: its description; anything else (also a null
// pointer): "Unknown exception type".
std::string FailureText(const std::exception_ptr& failure);

}  // namespace KdGenericDeviceAccess::detail

#include "frame/FailureText.h"

namespace KdGenericDeviceAccess::detail {

std::exception_ptr CaptureCurrentFailure() noexcept {
  // Inside a handler there is always a current exception; the C++ runtime can hand out a
  // pointer to it only when C++ threw it, so a null pointer means a foreign exception.
  std::exception_ptr current = std::current_exception();
  if (current) return current;
  try {
    return std::make_exception_ptr(
        SystemFailure{"foreign exception: raised by a non-C++ component, no C++ exception object"});
  } catch (...) {
    return std::current_exception();
  }
}

std::string FailureText(const std::exception_ptr& failure) {
  if (!failure) return "Unknown exception type";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& exception) {
    const char* text = exception.what();
    return text ? text : "";
  } catch (const SystemFailure& system) {
    return system.description;
  } catch (...) {
    return "Unknown exception type";
  }
}

}  // namespace KdGenericDeviceAccess::detail

// Raises an exception that is not a C++ exception, as another language's runtime would.
#pragma once

#include <unwind.h>

#include <cstring>

namespace kdga_test {

[[noreturn]] inline void RaiseForeignException() {
  auto* exception = new _Unwind_Exception{};
  std::memcpy(&exception->exception_class, "KDGATEST", sizeof(exception->exception_class));
  exception->exception_cleanup = [](_Unwind_Reason_Code, _Unwind_Exception* raised) {
    delete raised;
  };
  _Unwind_RaiseException(exception);
  // Not reached unless no handler was found.
  delete exception;
  __builtin_trap();
}

}  // namespace kdga_test

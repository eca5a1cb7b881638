// The library's log lines of the operation running on this thread, for the exception that
// reports its failure.
#pragma once

#include <string>
#include <vector>

#include <pybind11/pybind11.h>

namespace kdga_python {

// Registers the module's log queue with the library; lines of any thread go to that
// thread's list.
void InstallOperationLog();

// Starts a new operation on this thread: the lines of earlier ones are dropped.
class OperationScope {
 public:
  OperationScope();
  // Whether the operation has written a line so far.
  bool Failed() const;
  // Raises kdga.Error with `what` and the operation's lines.
  [[noreturn]] void Raise(const std::string& what) const;
  // Raises when the operation wrote a line.
  void RaiseIfFailed(const std::string& what) const {
    if (Failed()) Raise(what);
  }
};

// kdga.Error (its `log` attribute holds the lines) and kdga.Timeout, a subclass.
void RegisterErrors(pybind11::module_& module);
[[noreturn]] void RaiseError(const std::string& what, const std::vector<std::string>& lines = {});
[[noreturn]] void RaiseTimeout(const std::string& what);

}  // namespace kdga_python

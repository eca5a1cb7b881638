#include "OperationLog.h"

#include <memory>

#include <KdGenericDeviceAccess/Globals.h>

namespace py = pybind11;

namespace kdga_python {
namespace {

thread_local std::vector<std::string> threadLines;

// The lines a failing call writes come from the calling thread, so a per-thread list holds
// exactly the lines of the operation that thread runs.
class ThreadLines final : public KdGenericDeviceAccess::ILogQueue {
 public:
  bool TryAdd(std::string line) noexcept override {
    try {
      threadLines.push_back(std::move(line));
      return true;
    } catch (...) {
      return false;
    }
  }
};

PyObject* errorType = nullptr;
PyObject* timeoutType = nullptr;

// The text names the first lines only: an operation over thousands of broken producers writes
// a line for each. `log` keeps them all.
constexpr std::size_t kLinesInText = 20;

[[noreturn]] void Raise(PyObject* type, const std::string& what,
                        const std::vector<std::string>& lines) {
  std::string message = what;
  for (std::size_t i = 0; i < lines.size() && i < kLinesInText; ++i) message += "\n  " + lines[i];
  if (lines.size() > kLinesInText) {
    message += "\n  and " + std::to_string(lines.size() - kLinesInText) + " more lines (in .log)";
  }
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  py::list log;
  for (const auto& line : lines) log.append(line);
  if (PyObject_SetAttrString(error.ptr(), "log", log.ptr()) != 0) throw py::error_already_set();
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

}  // namespace

void InstallOperationLog() {
  KdGenericDeviceAccess::CGlobals::RegisterLogger(std::make_shared<ThreadLines>());
}

OperationScope::OperationScope() {
  threadLines.clear();
}

bool OperationScope::Failed() const {
  return !threadLines.empty();
}

void OperationScope::Raise(const std::string& what) const {
  RaiseError(what, threadLines);
}

void RegisterErrors(py::module_& module) {
  errorType = PyErr_NewExceptionWithDoc(
      "kdga.Error", "A failed camera operation; `log` holds the library's lines for it.",
      PyExc_RuntimeError, nullptr);
  timeoutType =
      PyErr_NewExceptionWithDoc("kdga.Timeout", "No frame came in time.", errorType, nullptr);
  module.add_object("Error", py::handle(errorType));
  module.add_object("Timeout", py::handle(timeoutType));
}

void RaiseError(const std::string& what, const std::vector<std::string>& lines) {
  Raise(errorType, what, lines);
}

void RaiseTimeout(const std::string& what) {
  Raise(timeoutType, what, {});
}

}  // namespace kdga_python

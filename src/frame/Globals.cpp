#include "KdGenericDeviceAccess/Globals.h"

#include <atomic>

#include "frame/FailureText.h"
#include "frame/GlobalsInternal.h"
#include "frame/MessageTable.h"

namespace KdGenericDeviceAccess {

ILogQueue::~ILogQueue() = default;

namespace {

// Read and replaced with the atomic shared_ptr functions: a line built while the host
// re-registers goes to the old or the new queue, never to a destroyed one.
std::shared_ptr<ILogQueue> registeredQueue;

std::atomic<detail::ResourceLookupHook> resourceLookupHook{nullptr};

// Set while GetResource reports its own failure on this thread: the report's template lookup
// may fail again, and must then not report once more.
thread_local bool reportingResourceFailure = false;

// Opens the message table when the library is loaded, before any logger can be registered.
const bool messageTableOpened = detail::OpenedMessageTable() != nullptr;

}  // namespace

namespace detail {
void SetResourceLookupHook(ResourceLookupHook hook) noexcept {
  resourceLookupHook.store(hook);
}
}  // namespace detail

void CGlobals::RegisterLogger(std::shared_ptr<ILogQueue> logger) {
  std::atomic_store(&registeredQueue, std::move(logger));
}

std::optional<std::string> CGlobals::GetResource(std::string name) {
  (void)messageTableOpened;
  try {
    const detail::MessageTable* table = detail::OpenedMessageTable();
    if (!table) return std::string();
    if (const auto hook = resourceLookupHook.load()) hook(name);
    return table->Find(name);
  } catch (...) {
    if (!reportingResourceFailure) {
      reportingResourceFailure = true;
      LogException(detail::CaptureCurrentFailure(), "strErrException", "CGlobals ");
      reportingResourceFailure = false;
    }
    return std::string();
  }
}

void CGlobals::Log(const std::string& line) noexcept {
  const std::shared_ptr<ILogQueue> queue = std::atomic_load(&registeredQueue);
  if (!queue) return;
  try {
    queue->TryAdd(line);
  } catch (...) {
    // Copying the line failed: it is dropped like a line the queue refuses.
  }
}

void CGlobals::LogException(std::exception_ptr failure, const std::string& messageKey,
                            const std::string& context) noexcept {
  try {
    const std::string failureText = detail::FailureText(failure);
    const std::string dateTime = detail::LocalDateTime();
    const std::string messageTemplate = GetResource(messageKey).value_or(std::string());
    Log(detail::FillTemplate(messageTemplate, {dateTime, context, failureText}));
  } catch (...) {
    // Nothing is reported about the reporting itself.
  }
}

}  // namespace KdGenericDeviceAccess

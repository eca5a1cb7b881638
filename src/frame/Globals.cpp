#include "KdGenericDeviceAccess/Globals.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "frame/FailureText.h"
#include "frame/GlobalsInternal.h"
#include "frame/MessageTable.h"

namespace KdGenericDeviceAccess {

ILogQueue::~ILogQueue() = default;

namespace {

// Read and replaced with the atomic shared_ptr functions: a line built while the host
// re-registers goes to the old or the new queue, never to a destroyed one.
std::shared_ptr<ILogQueue> registeredQueue;

// Once RegisterLogger has returned, no line may reach the queue it replaced: the host may
// destroy or drain it. Each Log counts itself in the reader count of the current epoch while
// it uses the queue; a registration stores the new queue, moves to the next epoch and waits
// until the old epoch's readers are done. Log itself never waits: a registration only ever
// waits for TryAdd calls already under way, which never block.
std::atomic<std::uint64_t> logEpoch{0};
std::atomic<std::uint32_t> logReaders[2];
// This thread's Log calls under way per epoch parity: a queue that re-registers from inside
// its own TryAdd must not wait for itself.
thread_local std::uint32_t ownLogReaders[2] = {0, 0};
std::mutex registrationMutex;

// The reader count of the epoch that was current when the reader entered.
class LogReader {
 public:
  LogReader() noexcept {
    for (;;) {
      epoch_ = logEpoch.load();
      logReaders[epoch_ & 1].fetch_add(1);
      if (logEpoch.load() == epoch_) break;
      logReaders[epoch_ & 1].fetch_sub(1);
    }
    ++ownLogReaders[epoch_ & 1];
  }
  ~LogReader() {
    --ownLogReaders[epoch_ & 1];
    logReaders[epoch_ & 1].fetch_sub(1, std::memory_order_release);
  }
  LogReader(const LogReader&) = delete;
  LogReader& operator=(const LogReader&) = delete;

 private:
  std::uint64_t epoch_ = 0;
};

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
  std::shared_ptr<ILogQueue> replaced;
  {
    const std::lock_guard<std::mutex> lock(registrationMutex);
    replaced = std::atomic_exchange(&registeredQueue, std::move(logger));
    const std::uint64_t oldEpoch = logEpoch.fetch_add(1);
    const std::uint32_t own = ownLogReaders[oldEpoch & 1];
    while (logReaders[oldEpoch & 1].load(std::memory_order_acquire) != own) {
      std::this_thread::yield();
    }
  }
  // The library's last share of the old queue goes here, outside the lock.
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
  const LogReader reader;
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

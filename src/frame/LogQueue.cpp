#include "KdGenericDeviceAccess/LogQueue.h"

#include <concurrentqueue/concurrentqueue.h>
#include <atomic>

namespace KdGenericDeviceAccess {

struct CLogQueue::Impl {
  explicit Impl(std::size_t capacity) : capacity(capacity), lines(capacity) {}

  const std::size_t capacity;
  // Lines added and not yet taken: bounds the queue exactly, whatever its block layout.
  std::atomic<std::size_t> waiting{0};
  moodycamel::ConcurrentQueue<std::string> lines;
};

CLogQueue::CLogQueue(std::size_t capacity) : impl_(std::make_unique<Impl>(capacity)) {}

CLogQueue::~CLogQueue() = default;

bool CLogQueue::TryAdd(std::string line) noexcept {
  if (impl_->waiting.fetch_add(1, std::memory_order_acq_rel) >= impl_->capacity) {
    impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
    return false;
  }
  bool added = false;
  try {
    added = impl_->lines.enqueue(std::move(line));
  } catch (...) {
  }
  if (!added) impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
  return added;
}

bool CLogQueue::TryTake(std::string& line) {
  if (!impl_->lines.try_dequeue(line)) return false;
  impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
  return true;
}

std::size_t CLogQueue::Size() const noexcept {
  return impl_->waiting.load(std::memory_order_acquire);
}

}  // namespace KdGenericDeviceAccess

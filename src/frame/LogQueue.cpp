#include "KdGenericDeviceAccess/LogQueue.h"

#include <concurrentqueue/concurrentqueue.h>
#include <atomic>

namespace KdGenericDeviceAccess {

struct CLogQueue::Impl {
  Impl(std::size_t capacity, std::size_t byteCapacity)
      : capacity(capacity), byteCapacity(byteCapacity), lines(capacity) {}

  // Reserves `amount` of `counter` when it stays within `limit`; never waits.
  static bool Reserve(std::atomic<std::size_t>& counter, std::size_t amount, std::size_t limit) {
    std::size_t current = counter.load(std::memory_order_acquire);
    do {
      if (amount > limit || current > limit - amount) return false;
    } while (!counter.compare_exchange_weak(current, current + amount, std::memory_order_acq_rel));
    return true;
  }

  const std::size_t capacity;
  const std::size_t byteCapacity;
  // Lines and characters added and not yet taken: bound the queue exactly, whatever its
  // block layout.
  std::atomic<std::size_t> waiting{0};
  std::atomic<std::size_t> waitingBytes{0};
  moodycamel::ConcurrentQueue<std::string> lines;
};

CLogQueue::CLogQueue(std::size_t capacity) : CLogQueue(capacity, kDefaultByteCapacity) {}

CLogQueue::CLogQueue(std::size_t capacity, std::size_t byteCapacity)
    : impl_(std::make_unique<Impl>(capacity, byteCapacity)) {}

CLogQueue::~CLogQueue() = default;

bool CLogQueue::TryAdd(std::string line) noexcept {
  const std::size_t bytes = line.size();
  if (!Impl::Reserve(impl_->waitingBytes, bytes, impl_->byteCapacity)) return false;
  if (impl_->waiting.fetch_add(1, std::memory_order_acq_rel) >= impl_->capacity) {
    impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
    impl_->waitingBytes.fetch_sub(bytes, std::memory_order_acq_rel);
    return false;
  }
  bool added = false;
  try {
    added = impl_->lines.enqueue(std::move(line));
  } catch (...) {
  }
  if (!added) {
    impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
    impl_->waitingBytes.fetch_sub(bytes, std::memory_order_acq_rel);
  }
  return added;
}

bool CLogQueue::TryTake(std::string& line) {
  if (!impl_->lines.try_dequeue(line)) return false;
  impl_->waiting.fetch_sub(1, std::memory_order_acq_rel);
  impl_->waitingBytes.fetch_sub(line.size(), std::memory_order_acq_rel);
  return true;
}

std::size_t CLogQueue::Size() const noexcept {
  return impl_->waiting.load(std::memory_order_acquire);
}

}  // namespace KdGenericDeviceAccess

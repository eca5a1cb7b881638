#include "ReadWatch.h"

#include <atomic>

#include <KdGenericDeviceAccess/Globals.h>
#include <KdGenericDeviceAccess/LogQueue.h>

namespace kdga {
namespace {

std::atomic<std::uint64_t> lines{0};

class CountingQueue final : public KdGenericDeviceAccess::ILogQueue {
 public:
  explicit CountingQueue(std::shared_ptr<KdGenericDeviceAccess::ILogQueue> next)
      : next_(std::move(next)) {}

  bool TryAdd(std::string line) noexcept override {
    lines.fetch_add(1);
    return next_ ? next_->TryAdd(std::move(line)) : true;
  }

 private:
  const std::shared_ptr<KdGenericDeviceAccess::ILogQueue> next_;
};

}  // namespace

void WatchLibraryLines(std::shared_ptr<KdGenericDeviceAccess::ILogQueue> next) {
  KdGenericDeviceAccess::CGlobals::RegisterLogger(std::make_shared<CountingQueue>(std::move(next)));
}

std::uint64_t LibraryLines() {
  return lines.load();
}

}  // namespace kdga

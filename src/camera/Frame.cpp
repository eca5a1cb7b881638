#include <mutex>

#include "KdGenericDeviceAccess/Acquisition.h"
#include "KdGenericDeviceAccess/Buffer.h"
#include "camera/AcquisitionShared.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

CFrame::CFrame(detail::LibraryKey, std::shared_ptr<CBuffer> buffer,
               std::shared_ptr<detail::AcquisitionShared> shared) noexcept
    : buffer_(std::move(buffer)), shared_(std::move(shared)) {}

CFrame::~CFrame() {
  Release();
}

CFrame& CFrame::operator=(CFrame&& other) noexcept {
  if (this != &other) {
    Release();
    buffer_ = std::move(other.buffer_);
    shared_ = std::move(other.shared_);
  }
  return *this;
}

bool CFrame::Release() {
  if (!buffer_) return true;
  const bool queued = detail::RunOperation("CFrame Release", [&] {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // After the stop the buffer is revoked: nothing to give back.
    return !shared_->active.load(std::memory_order_relaxed) || buffer_->Queue();
  });
  buffer_.reset();
  shared_.reset();
  return queued;
}

}  // namespace KdGenericDeviceAccess

#include "KdGenericDeviceAccess/Acquisition.h"
#include "KdGenericDeviceAccess/Buffer.h"
#include "camera/AcquisitionShared.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {

namespace detail {
namespace {

// Wakes a Stop that may be waiting for the releases in flight. The lock orders the wake after
// the waiter's test of the count, so that it cannot be lost.
[[gnu::cold, gnu::noinline]] void WakeStop(AcquisitionShared& shared) noexcept {
  RunOperation("CFrame Release", [&shared] {
    std::lock_guard<std::mutex> lock(shared.releaseMutex);
    shared.released.notify_all();
  });
}

// Counts one release in flight for its scope; the last one out after a stop wakes the Stop.
class ReleaseInFlight {
 public:
  explicit ReleaseInFlight(AcquisitionShared& shared) noexcept : shared_(shared) {
    shared_.releasing.fetch_add(1);
  }
  ~ReleaseInFlight() {
    if (shared_.releasing.fetch_sub(1) == 1 && !shared_.active.load()) WakeStop(shared_);
  }
  ReleaseInFlight(const ReleaseInFlight&) = delete;
  ReleaseInFlight& operator=(const ReleaseInFlight&) = delete;

 private:
  AcquisitionShared& shared_;
};

// Gives a frame's buffer back: queued again while the acquisition runs, nothing after it
// stopped (the buffer is revoked then). False when the producer refused the buffer.
[[gnu::always_inline]] inline bool GiveBack(AcquisitionShared& shared, CBuffer& buffer) {
  const ReleaseInFlight inFlight(shared);
  return !shared.active.load() || buffer.Queue();
}

// What Release, the destructor and the move assignment do with the frame's two pointers: the
// buffer given back once, then both dropped.
[[gnu::always_inline]] inline bool ReleaseFrame(
    std::shared_ptr<CBuffer>& buffer, std::shared_ptr<AcquisitionShared>& shared) noexcept {
  if (!buffer) return true;
  bool queued = false;
  try {
    queued = GiveBack(*shared, *buffer);
  } catch (...) {
    ReportCaughtFailure("CFrame Release");
  }
  buffer.reset();
  shared.reset();
  return queued;
}

}  // namespace

void EndFrameReleases(AcquisitionShared& shared) {
  shared.active.store(false);
  std::unique_lock<std::mutex> lock(shared.releaseMutex);
  shared.released.wait(lock, [&shared] { return shared.releasing.load() == 0; });
}

}  // namespace detail

CFrame::~CFrame() {
  detail::ReleaseFrame(buffer_, shared_);
}

CFrame& CFrame::operator=(CFrame&& other) noexcept {
  if (this != &other) {
    detail::ReleaseFrame(buffer_, shared_);
    buffer_ = std::move(other.buffer_);
    shared_ = std::move(other.shared_);
  }
  return *this;
}

bool CFrame::Release() {
  return detail::ReleaseFrame(buffer_, shared_);
}

}  // namespace KdGenericDeviceAccess

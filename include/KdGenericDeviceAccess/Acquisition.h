#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

namespace detail {
struct AcquisitionShared;
}  // namespace detail

/// The most buffer memory an acquisition announces unless the host allows more: a buffer set
/// larger than its limit is refused before any buffer is announced.
inline constexpr std::uint64_t kDefaultBufferMemoryLimit = std::uint64_t{4} << 30;  // 4 GiB

/// One filled buffer taken from an acquisition. Releasing the frame (Release, or its
/// destruction) queues the buffer again for the producer; once the acquisition has stopped,
/// releasing does nothing. The buffer's memory is valid until the frame is released or the
/// acquisition stops. A default or moved-from frame is empty.
class KDGA_API CFrame final {
 public:
  CFrame() noexcept = default;
  /// Library-internal: made by CAcquisition::GetFrame (inline, so that taking a frame moves
  /// its two pointers in place).
  CFrame(detail::LibraryKey, std::shared_ptr<CBuffer> buffer,
         std::shared_ptr<detail::AcquisitionShared> shared) noexcept
      : buffer_(std::move(buffer)), shared_(std::move(shared)) {}
  ~CFrame();
  CFrame(CFrame&& other) noexcept = default;
  CFrame& operator=(CFrame&& other) noexcept;
  CFrame(const CFrame&) = delete;
  CFrame& operator=(const CFrame&) = delete;

  explicit operator bool() const noexcept { return buffer_ != nullptr; }
  /// The filled buffer; only on a frame that is not empty.
  CBuffer& Buffer() const noexcept { return *buffer_; }
  CBuffer* operator->() const noexcept { return buffer_.get(); }
  /// Queues the buffer again (once); false with one log line when the producer refuses.
  bool Release();

 private:
  std::shared_ptr<CBuffer> buffer_;
  std::shared_ptr<detail::AcquisitionShared> shared_;
};

/// The acquisition loop's set-up and teardown on an open stream: payload-size buffers
/// announced and queued, the new-buffer event registered, the stream started (and the remote
/// device, through TLParamsLocked and AcquisitionStart, where it has them); the destructor
/// stops, flushes, revokes and unregisters in the reverse order. Frames still held then become
/// empty-handed: releasing them no longer queues anything.
class KDGA_API CAcquisition final {
 public:
  /// Starts with at least `bufferCount` buffers (raised to the stream's minimum); nullptr and
  /// one log line when the stream cannot be set up (everything done so far undone).
  /// `remote` may be nullptr for a stream without a remote device.
  static std::unique_ptr<CAcquisition> Start(const std::shared_ptr<CDataStream>& stream,
                                             const std::shared_ptr<CFeatureMap>& remote,
                                             std::uint32_t bufferCount = 4);
  /// The same with the host's limit on the buffer set's memory (bufferCount x payload size);
  /// nullptr and one log line, before anything is announced, when the set would be larger.
  static std::unique_ptr<CAcquisition> Start(const std::shared_ptr<CDataStream>& stream,
                                             const std::shared_ptr<CFeatureMap>& remote,
                                             std::uint32_t bufferCount,
                                             std::uint64_t bufferMemoryLimit);
  /// The memory Start would announce for `bufferCount` buffers: the count raised to the
  /// stream's minimum, times the payload size (the largest value when that overflows); 0 and
  /// one log line when the payload size cannot be told.
  static std::uint64_t BufferMemory(const std::shared_ptr<CDataStream>& stream,
                                    const std::shared_ptr<CFeatureMap>& remote,
                                    std::uint32_t bufferCount);
  ~CAcquisition();
  CAcquisition(const CAcquisition&) = delete;
  CAcquisition& operator=(const CAcquisition&) = delete;

  /// The next filled buffer, waiting up to timeoutMs inside the producer's event wait; an
  /// empty frame, without a log line, when none came in time or after Stop. Frames may be
  /// released on any thread; GetFrame must not run while another thread stops or destroys
  /// the acquisition.
  CFrame GetFrame(std::uint64_t timeoutMs);
  /// Stops the acquisition now, as the destructor does; false when a step failed.
  bool Stop();

  std::uint32_t BufferCount() const noexcept;
  std::uint64_t PayloadSize() const noexcept;
  const std::shared_ptr<CDataStream>& Stream() const noexcept;

  /// Library-internal: made by Start.
  CAcquisition(detail::LibraryKey, std::shared_ptr<detail::AcquisitionShared> shared) noexcept;

 private:
  std::shared_ptr<detail::AcquisitionShared> shared_;
};

}  // namespace KdGenericDeviceAccess

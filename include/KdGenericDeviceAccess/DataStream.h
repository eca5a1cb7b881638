#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One data stream of a device; created when its device opens. A failed member returns false,
/// 0, std::nullopt or nullptr and writes one log line; none waits.
class KDGA_API CDataStream {
 public:
  /// Library-internal: the state carries the ID and the parent device.
  CDataStream(detail::LibraryKey, std::shared_ptr<detail::DataStreamState> state);
  ~CDataStream();
  CDataStream(const CDataStream&) = delete;
  CDataStream& operator=(const CDataStream&) = delete;

  /// The producer's ID, fixed at creation; never fails.
  std::string GetID() const;
  bool Open(StringMapping xmlTransformation = {});
  bool Close();

  /// Announces a buffer of `payloadSize` bytes that the producer allocates; the host owns it.
  std::shared_ptr<CBuffer> CreateBuffer(std::uint32_t payloadSize);
  /// Revokes the buffer at the producer; the object stays valid but no longer announced.
  bool RevokeBuffer(const std::shared_ptr<CBuffer>& buffer);

  bool DiscardAllBuffers();
  bool DiscardOutputBuffers();
  bool FlushAllToInputQueue();
  bool FlushInputToOutputQueue();
  bool FlushUnqueuedToInputQueue();

  bool StartAcquisition();
  bool StopAcquisition();

  std::uint64_t GetDeliveredBuffers();
  /// Frames the producer could not deliver for want of a queued buffer.
  std::uint64_t GetLostFrames();
  std::uint64_t GetAnnouncedBuffers();
  std::uint64_t GetQueuedBuffers();
  std::uint64_t GetAwaitingDeliveryBuffers();
  std::uint64_t GetPayloadSize();
  std::uint64_t GetStartedFrames();
  std::uint64_t GetMinimumBufferCount();
  bool GetIsGrabbing();
  bool GetDefinesPayloadSize();
  std::optional<std::string> GetTLType();

  /// The features of the last Open; nullptr before it.
  std::shared_ptr<CFeatureMap> FeatureMap() const;

  /// The host's buffer whose handle the next new-buffer event of cEvent carries, or nullptr when
  /// no event is queued; never waits. An event for a buffer not in `buffers` is consumed and
  /// noted in the log.
  std::shared_ptr<CBuffer> GetFilledBuffer(const BufferList& buffers,
                                           const std::shared_ptr<CEvent>& cEvent);
  // The same, waiting up to timeoutMs milliseconds inside the producer's EventGetData for the
  // next new-buffer event; no object and no log line when none came in time.
  std::shared_ptr<CBuffer> GetFilledBuffer(const BufferList& buffers,
                                           const std::shared_ptr<CEvent>& cEvent,
                                           std::uint64_t timeoutMs);

 private:
  friend struct detail::InternalAccess;

  std::shared_ptr<detail::DataStreamState> state_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess

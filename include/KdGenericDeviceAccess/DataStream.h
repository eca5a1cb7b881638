#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

// One data stream of a device; created when its device opens.
class KDGA_API CDataStream {
 public:
  // Library-internal: the state carries the ID and the parent device.
  explicit CDataStream(std::shared_ptr<detail::DataStreamState> state);
  ~CDataStream();
  CDataStream(const CDataStream&) = delete;
  CDataStream& operator=(const CDataStream&) = delete;

  std::string GetID() const;
  bool Open(StringMapping xmlTransformation = {});
  bool Close();

  std::shared_ptr<CBuffer> CreateBuffer(std::uint32_t payloadSize);
  bool RevokeBuffer(const std::shared_ptr<CBuffer>& buffer);

  bool DiscardAllBuffers();
  bool DiscardOutputBuffers();
  bool FlushAllToInputQueue();
  bool FlushInputToOutputQueue();
  bool FlushUnqueuedToInputQueue();

  bool StartAcquisition();
  bool StopAcquisition();

  std::uint64_t GetDeliveredBuffers();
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

  std::shared_ptr<CFeatureMap> FeatureMap() const;

  // The host's buffer whose handle the next new-buffer event of cEvent carries; never waits.
  std::shared_ptr<CBuffer> GetFilledBuffer(const BufferList& buffers,
                                           const std::shared_ptr<CEvent>& cEvent);
  // The same, waiting up to timeoutMs milliseconds inside the producer's EventGetData for the
  // next new-buffer event; no object and no log line when none came in time.
  std::shared_ptr<CBuffer> GetFilledBuffer(const BufferList& buffers,
                                           const std::shared_ptr<CEvent>& cEvent,
                                           std::uint64_t timeoutMs);

  KDGA_INTERNAL const std::shared_ptr<detail::DataStreamState>& State() const noexcept {
    return state_;
  }

 private:
  std::shared_ptr<detail::DataStreamState> state_;
  std::shared_ptr<CFeatureMap> featureMap_;
};

}  // namespace KdGenericDeviceAccess

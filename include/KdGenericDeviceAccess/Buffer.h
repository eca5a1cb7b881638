#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "KdGenericDeviceAccess/Export.h"
#include "KdGenericDeviceAccess/Types.h"

namespace KdGenericDeviceAccess {

/// One buffer announced on a data stream; owned by the host. A failed getter returns 0,
/// false, nullptr or std::nullopt and writes one log line; none waits.
class KDGA_API CBuffer {
 public:
  /// Library-internal: made by CDataStream::CreateBuffer.
  CBuffer(detail::LibraryKey, void* bufferHandle, std::shared_ptr<detail::DataStreamState> parent);
  ~CBuffer();
  CBuffer(const CBuffer&) = delete;
  CBuffer& operator=(const CBuffer&) = delete;

  /// The producer-allocated memory the frame is written to.
  void* GetMemoryPointer();
  std::uint64_t GetSize();
  std::uint64_t GetSizeFilled();
  std::uint64_t GetWidth();
  std::uint64_t GetHeight();
  std::uint64_t GetXOffset();
  std::uint64_t GetYOffset();
  std::uint64_t GetFrameID();
  std::uint64_t GetTimeStamp();
  bool IsQueued();
  bool IsAcquiring();
  bool IsIncomplete();
  /// The size in bytes of info item `ID` (a BufferInfo value or a producer's own); 0 on failure.
  std::uint64_t GetCustomInfoSize(std::int32_t ID);
  /// Info item `ID` read into `size` bytes; as many bytes as the producer wrote.
  std::optional<std::vector<std::uint8_t>> GetCustomInfoData(std::int32_t ID, std::int32_t size);
  /// Puts the buffer into the stream's input queue.
  bool Queue();

  /// Parts of a multi-part frame (PayloadType::kMultiPart); 0 for any other payload type.
  /// Each part getter takes an index below GetNumParts and returns 0 (nullptr) on failure.
  std::uint32_t GetNumParts();
  void* GetPartDataPointer(std::uint32_t index);
  std::uint64_t GetPartSize(std::uint32_t index);
  /// One of PartDataType.
  std::uint64_t GetPartDataType(std::uint32_t index);
  /// A pixel format code in the namespace GetPartPixelFormatNamespace names (PixelFormatNamespace).
  std::uint64_t GetPartPixelFormat(std::uint32_t index);
  std::uint64_t GetPartPixelFormatNamespace(std::uint32_t index);
  std::uint64_t GetPartWidth(std::uint32_t index);
  std::uint64_t GetPartHeight(std::uint32_t index);
  std::uint64_t GetPartXOffset(std::uint32_t index);
  std::uint64_t GetPartYOffset(std::uint32_t index);
  std::uint64_t GetPartXPadding(std::uint32_t index);
  std::uint64_t GetPartSourceID(std::uint32_t index);
  std::uint64_t GetPartRegionID(std::uint32_t index);
  std::uint64_t GetPartDataPurposeID(std::uint32_t index);
  /// The lines the producer delivered, fewer than GetPartHeight in a cut-short frame.
  std::uint64_t GetPartDeliveredImageHeight(std::uint32_t index);

 private:
  friend struct detail::InternalAccess;

  using BufferInfoFunction = std::int32_t (*)(void*, void*, std::int32_t, std::int32_t*, void*,
                                              std::size_t*);
  using QueueFunction = std::int32_t (*)(void*, void*);
  using NumPartsFunction = std::int32_t (*)(void*, void*, std::uint32_t*);
  using PartInfoFunction = std::int32_t (*)(void*, void*, std::uint32_t, std::int32_t,
                                            std::int32_t*, void*, std::size_t*);

  BufferInfoFunction bufferInfo_ = nullptr;
  // DSQueueBuffer as library_ answered it (nullptr: missing); Queue uses it only while the
  // system still holds that library.
  QueueFunction queueBuffer_ = nullptr;
  // DSGetNumBufferParts and DSGetBufferPartInfo as library_ answered them (nullptr: missing,
  // reported when a part is asked for: producers before multi-part lack them).
  NumPartsFunction numParts_ = nullptr;
  PartInfoFunction partInfo_ = nullptr;
  void* bufferHandle_ = nullptr;
  std::shared_ptr<detail::DataStreamState> parent_;
  // Keeps the library that bufferInfo_ points into loaded.
  std::shared_ptr<detail::ProducerLibrary> library_;
};

}  // namespace KdGenericDeviceAccess

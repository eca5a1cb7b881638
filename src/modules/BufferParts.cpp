// CBuffer's parts: the count (only for a multi-part payload) and each part's info.
#include <cstdint>
#include <string_view>

#include "KdGenericDeviceAccess/Buffer.h"
#include "frame/ProducerCalls.h"
#include "modules/BufferParts.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::InfoValue;
using detail::RunOperation;

namespace {

// One part info item: a missing DSGetBufferPartInfo is reported at every call (a host asks
// for parts only after GetNumParts found some), a GenTL error under `context`.
template <InfoValue kind>
auto QueryPartInfo(GenTL::PDSGetBufferPartInfo function, const detail::DataStreamState& stream,
                   GenTL::BUFFER_HANDLE buffer, std::uint32_t index, std::int32_t command,
                   std::string_view context) noexcept {
  // The return type is deduced from kind: address queries yield a pointer, size and 64-bit queries
  // a number. The getters below differ in three things: the kind, the command and the context
  // text.
  return RunOperation(context, [&] {
    // Tested before the pointer is wrapped, because the query below calls straight through it.
    // This call must not return when the pointer is null.
    if (!function) detail::FailMissingEntryPoint(detail::kBufferPartInfoName);
    // Function and name travel together, so a failing call can be reported under the name of its
    // entry point.
    const detail::EntryPoint<GenTL::PDSGetBufferPartInfo> entry{function,
                                                                detail::kBufferPartInfoName};
    // The index is handed on as given, with no comparison against GetNumParts here, so judging an
    // index beyond the last part is left to the producer.
    return detail::QueryInfoValue<kind>(entry, context, command, stream.handle.load(), buffer,
                                        index);
  });
}

}  // namespace

// Asks two questions in turn: whether the payload is multi-part and, if so, how many parts it has.
// A result of 0 therefore also stands for an ordinary payload, and hosts should loop from 0 to the
// count minus 1 before using the part getters.
std::uint32_t CBuffer::GetNumParts() {
  static constexpr std::string_view kContext = "CBuffer GetNumParts";
  // Without DSGetBufferInfo the payload type is unknown; the constructor reported it.
  if (!bufferInfo_) return 0;
  // The return type is spelled out because the bare 0 below is an int while count is a
  // std::uint32_t; deduction would reject the two different types.
  return RunOperation(kContext, [&]() -> std::uint32_t {
    // Loaded once, so the payload query and the count query address the same stream handle.
    void* const stream = parent_->handle.load();
    const detail::EntryPoint<GenTL::PDSGetBufferInfo> info{bufferInfo_, "DSGetBufferInfo"};
    // Only a multi-part payload has parts, whatever DSGetNumBufferParts would say of another.
    if (detail::QueryInfoSize(info, kContext, GenTL::BUFFER_INFO_PAYLOADTYPE, stream,
                              bufferHandle_) != GenTL::PAYLOAD_TYPE_MULTI_PART)
      return 0;
    // Reached for multi-part payloads only, so a producer without DSGetNumBufferParts still
    // answers 0 for a plain image instead of failing.
    if (!numParts_) detail::FailMissingEntryPoint(detail::kNumBufferPartsName);
    std::uint32_t count = 0;
    // The result arrives through the last argument; count starts at 0 so that it has a defined
    // value before the producer writes it.
    detail::EntryPoint<GenTL::PDSGetNumBufferParts>{numParts_, detail::kNumBufferPartsName}.Call(
        kContext, stream, bufferHandle_, &count);
    return count;
  });
}

// The address points into the buffer's own memory; no data is copied. CreateBuffer lets the
// producer allocate that memory, so the pointer must not be used once the buffer is revoked or its
// stream closed, and its content changes when the buffer is queued and filled again.
void* CBuffer::GetPartDataPointer(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kAddress>(partInfo_, *parent_, bufferHandle_, index,
                                            GenTL::BUFFER_PART_INFO_BASE,
                                            "CBuffer GetPartDataPointer");
}

std::uint64_t CBuffer::GetPartSize(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_DATA_SIZE, "CBuffer GetPartSize");
}

// An identifier of the kind of data, not a length; it is read as a size because GenTL declares
// this item with its size type.
std::uint64_t CBuffer::GetPartDataType(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_DATA_TYPE,
                                         "CBuffer GetPartDataType");
}

// The number has a meaning only within its namespace, so read it together with
// GetPartPixelFormatNamespace for the same index.
std::uint64_t CBuffer::GetPartPixelFormat(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kUInt64>(partInfo_, *parent_, bufferHandle_, index,
                                           GenTL::BUFFER_PART_INFO_DATA_FORMAT,
                                           "CBuffer GetPartPixelFormat");
}

std::uint64_t CBuffer::GetPartPixelFormatNamespace(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kUInt64>(partInfo_, *parent_, bufferHandle_, index,
                                           GenTL::BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE,
                                           "CBuffer GetPartPixelFormatNamespace");
}

std::uint64_t CBuffer::GetPartWidth(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_WIDTH, "CBuffer GetPartWidth");
}

std::uint64_t CBuffer::GetPartHeight(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_HEIGHT, "CBuffer GetPartHeight");
}

std::uint64_t CBuffer::GetPartXOffset(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_XOFFSET, "CBuffer GetPartXOffset");
}

std::uint64_t CBuffer::GetPartYOffset(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_YOFFSET, "CBuffer GetPartYOffset");
}

std::uint64_t CBuffer::GetPartXPadding(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_XPADDING,
                                         "CBuffer GetPartXPadding");
}

std::uint64_t CBuffer::GetPartSourceID(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kUInt64>(partInfo_, *parent_, bufferHandle_, index,
                                           GenTL::BUFFER_PART_INFO_SOURCE_ID,
                                           "CBuffer GetPartSourceID");
}

std::uint64_t CBuffer::GetPartRegionID(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kUInt64>(partInfo_, *parent_, bufferHandle_, index,
                                           GenTL::BUFFER_PART_INFO_REGION_ID,
                                           "CBuffer GetPartRegionID");
}

std::uint64_t CBuffer::GetPartDataPurposeID(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kUInt64>(partInfo_, *parent_, bufferHandle_, index,
                                           GenTL::BUFFER_PART_INFO_DATA_PURPOSE_ID,
                                           "CBuffer GetPartDataPurposeID");
}

// The lines that really arrived, which can be fewer than GetPartHeight reports, so use this one to
// bound a walk over the rows.
std::uint64_t CBuffer::GetPartDeliveredImageHeight(std::uint32_t index) {
  return QueryPartInfo<InfoValue::kSize>(partInfo_, *parent_, bufferHandle_, index,
                                         GenTL::BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT,
                                         "CBuffer GetPartDeliveredImageHeight");
}

}  // namespace KdGenericDeviceAccess

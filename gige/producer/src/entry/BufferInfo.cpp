// What a filled buffer holds: DSGetBufferInfo, its parts and its chunks.
#include <GenTL/GenTL.h>
#include "core/Entry.h"
#include "core/Export.h"
#include "core/Info.h"
#include "stream/GevChunks.h"

using namespace GenTL;
using namespace kdgige;

namespace {

namespace gvsp = protocol;

// GenTL payload types for the GigE Vision ones.
constexpr std::size_t kPayloadUnknown = 0;
// Pairs of GigE Vision type and GenTL type, compared whole. The chunk flag is part of the value,
// so an image with chunks needs its own row, and raw data with the flag set matches none and is
// reported as unknown.
constexpr std::pair<std::uint16_t, std::size_t> kPayloadTypes[] = {
    {gvsp::kPayloadImage, 1},
    {gvsp::kPayloadRawData, 2},
    {gvsp::kPayloadFile, 3},
    {gvsp::kPayloadImage | gvsp::kPayloadChunksFlag, 4},  // chunk data with an image
    {gvsp::kPayloadChunkData, 8},                         // chunks only
    {gvsp::kPayloadJpeg, 5},
    {gvsp::kPayloadJpeg2000, 6},
    {gvsp::kPayloadH264, 7},
    {gvsp::kPayloadMultiPart, PAYLOAD_TYPE_MULTI_PART},
};
// Given for every pixel format and part format alike, whatever the frame holds.
constexpr std::uint64_t kPfnc32 = PIXELFORMAT_NAMESPACE_PFNC_32BIT;

std::size_t GenTLPayloadType(std::uint16_t type) {
  for (const auto& [gev, gentl] : kPayloadTypes) {
    if (gev == type) return gentl;
  }
  return kPayloadUnknown;
}

// Chunks come in two ways: appended to another payload, marked by the flag, or as a payload type
// of their own. DSGetBufferChunkData relies on this answer before it parses anything.
bool HasChunks(const FrameInfo& f) {
  return (f.payloadType & gvsp::kPayloadChunksFlag) || f.payloadType == gvsp::kPayloadChunkData;
}

// The flag is masked off, so an image with chunks counts as well. JPEG and multi-part payloads do
// not.
bool HasImage(const FrameInfo& f) {
  return (f.payloadType & ~gvsp::kPayloadChunksFlag) == gvsp::kPayloadImage;
}

// Runs with the stream's mutex held by WithBuffer. The frame's values are those of the last
// Deliver and remain after the buffer is queued again, since DSQueueBuffer clears only newData. An
// unlisted command gives no value, which the caller turns into GC_ERR_INVALID_PARAMETER.
std::optional<Info> BufferInfo(const Buffer& b, std::int32_t command) {
  const FrameInfo& f = b.frame;
  switch (command) {
    case BUFFER_INFO_BASE:
      return Info::Pointer(b.data);
    case BUFFER_INFO_SIZE:
      // The size the host asked for, without the padding added for alignment.
      return Info::Size(b.size);
    case BUFFER_INFO_USER_PTR:
      return Info::Pointer(b.userPointer);
    case BUFFER_INFO_TIMESTAMP:
      return Info::U64(f.timestamp);
    case BUFFER_INFO_NEW_DATA:
      return Info::Bool(b.newData);
    case BUFFER_INFO_IS_QUEUED:
      // True only in the input queue; a buffer that is being filled or waits for delivery answers
      // false.
      return Info::Bool(b.state == Buffer::State::kQueued);
    case BUFFER_INFO_IS_ACQUIRING:
      return Info::Bool(b.state == Buffer::State::kFilling);
    case BUFFER_INFO_IS_INCOMPLETE:
      return Info::Bool(f.incomplete);
    case BUFFER_INFO_TLTYPE:
      return Info::Text("GEV");
    case BUFFER_INFO_SIZE_FILLED:
      return Info::Size(f.sizeFilled);
    case BUFFER_INFO_WIDTH:
      return Info::Size(f.image.width);
    case BUFFER_INFO_HEIGHT:
      return Info::Size(f.image.height);
    case BUFFER_INFO_XOFFSET:
      return Info::Size(f.image.offsetX);
    case BUFFER_INFO_YOFFSET:
      return Info::Size(f.image.offsetY);
    case BUFFER_INFO_XPADDING:
      return Info::Size(f.image.paddingX);
    case BUFFER_INFO_YPADDING:
      return Info::Size(f.image.paddingY);
    case BUFFER_INFO_FRAMEID:
      return Info::U64(f.blockId);
    case BUFFER_INFO_IMAGEPRESENT:
      return Info::Bool(HasImage(f));
    case BUFFER_INFO_IMAGEOFFSET:
      // Fixed: an image is reported at the buffer's base, whether or not chunks come with it.
      return Info::Size(0);
    case BUFFER_INFO_PAYLOADTYPE:
      return Info::Size(GenTLPayloadType(f.payloadType));
    case BUFFER_INFO_PIXELFORMAT:
      return Info::U64(f.image.pixelFormat);
    case 21:  // BUFFER_INFO_PIXELFORMAT_NAMESPACE
      return Info::U64(kPfnc32);
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
      return Info::Bool(HasChunks(f));
    default:
      return std::nullopt;
  }
}

// Answers for one part out of the frame's layout. The caller has checked the index; an unlisted
// command gives no value, as in BufferInfo.
std::optional<Info> PartInfo(const Buffer& b, const PartLayout& p, std::int32_t command) {
  const auto& image = p.info.image;
  switch (command) {
    case BUFFER_PART_INFO_BASE:
      // Parts lie inside the buffer's own memory: one at offset 4096 begins 4096 bytes after the
      // buffer's base. The pointer is good only while the buffer stays announced.
      return Info::Pointer(b.data + p.offset);
    case BUFFER_PART_INFO_DATA_SIZE:
      return Info::Size(p.size);
    case BUFFER_PART_INFO_DATA_TYPE: {
      const std::int32_t type = p.info.dataType;
      // Types above the last one named here are reported as unknown instead of being passed on as
      // numbers the host may not know.
      return Info::Size(type <= PART_DATATYPE_DEVICESPECIFIC ? type : PART_DATATYPE_UNKNOWN);
    }
    case BUFFER_PART_INFO_DATA_FORMAT:
      return Info::U64(image.pixelFormat);
    case BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE:
      return Info::U64(kPfnc32);
    case BUFFER_PART_INFO_WIDTH:
      return Info::Size(image.width);
    case BUFFER_PART_INFO_HEIGHT:
    // The delivered height is the part's height too, so both commands give the same number even
    // for an incomplete frame.
    case BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT:
      return Info::Size(image.height);
    case BUFFER_PART_INFO_XOFFSET:
      return Info::Size(image.offsetX);
    case BUFFER_PART_INFO_YOFFSET:
      return Info::Size(image.offsetY);
    case BUFFER_PART_INFO_XPADDING:
      return Info::Size(image.paddingX);
    case BUFFER_PART_INFO_SOURCE_ID:
      return Info::U64(p.info.sourceId);
    case BUFFER_PART_INFO_REGION_ID:
      return Info::U64(p.info.regionId);
    case BUFFER_PART_INFO_DATA_PURPOSE_ID:
      return Info::U64(p.info.dataPurposeId);
    default:
      return std::nullopt;
  }
}

// The buffer of `hBuffer` on `hDataStream`, its stream locked for the caller's use.
template <typename Body>
GC_ERROR WithBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, Body&& body) {
  // The mutex is held until `body` returns, so the receiver cannot deliver into the buffer's
  // description and no other thread can revoke the buffer meanwhile. The body must therefore not
  // lock the stream again.
  return kdgige::Initialized([&]() -> GC_ERROR {
    auto s = Find<Stream, Kind::kStream>(hDataStream);
    if (!s) return GC_ERR_INVALID_HANDLE;
    std::lock_guard lock(s->mutex);
    const auto it = s->buffers.find(hBuffer);
    // The search is in this stream's own buffers, so a valid handle of another stream's buffer is
    // refused too.
    if (it == s->buffers.end()) return GC_ERR_INVALID_HANDLE;
    return body(*it->second);
  });
}

}  // namespace

KDGEV_EXPORT GC_ERROR DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize) {
  return WithBuffer(hDataStream, hBuffer, [&](const Buffer& b) -> GC_ERROR {
    // The value is built and handed to Answer under one lock, so it belongs to a single frame.
    const auto info = BufferInfo(b, iInfoCmd);
    if (!info) return GC_ERR_INVALID_PARAMETER;
    return Answer(info, piType, pBuffer, piSize);
  });
}

// The count bounds the index of DSGetBufferPartInfo: with 3 parts, 0 to 2 are valid, and with none
// every index is refused.
KDGEV_EXPORT GC_ERROR DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t* piNumParts) {
  return WithBuffer(hDataStream, hBuffer, [&](const Buffer& b) -> GC_ERROR {
    if (piNumParts == nullptr) return GC_ERR_INVALID_PARAMETER;
    *piNumParts = static_cast<std::uint32_t>(b.frame.partCount);
    return GC_ERR_SUCCESS;
  });
}

KDGEV_EXPORT GC_ERROR DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t iPartIndex, std::int32_t iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer,
                                          std::size_t* piSize) {
  return WithBuffer(hDataStream, hBuffer, [&](const Buffer& b) -> GC_ERROR {
    // Checked before the layout is touched; an index equal to the count is already outside.
    if (iPartIndex >= b.frame.partCount) return GC_ERR_INVALID_INDEX;
    const auto info = PartInfo(b, b.frame.parts[iPartIndex], iInfoCmd);
    if (!info) return GC_ERR_INVALID_PARAMETER;
    return Answer(info, piType, pBuffer, piSize);
  });
}

// Made for two calls: one with a null `pChunkData` to learn the count, one with an array of that
// size. Nothing is kept between them, so the chunks are parsed each time, and the count can differ
// if the buffer was refilled in between.
KDGEV_EXPORT GC_ERROR DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                           SINGLE_CHUNK_DATA* pChunkData,
                                           std::size_t* piNumChunks) {
  return WithBuffer(hDataStream, hBuffer, [&](const Buffer& b) -> GC_ERROR {
    if (piNumChunks == nullptr) return GC_ERR_INVALID_PARAMETER;
    if (!HasChunks(b.frame)) return GC_ERR_NO_DATA;
    // Bounded by both sizes, so the parser reads neither past the bytes filled nor past the
    // buffer. With 1000 bytes filled in a buffer of 4096 it sees 1000.
    const auto chunks = ParseGevChunks(b.data, std::min(b.frame.sizeFilled, b.size));
    if (!chunks) return GC_ERR_PARSING_CHUNK_DATA;
    if (pChunkData == nullptr) {
      *piNumChunks = chunks->size();
      return GC_ERR_SUCCESS;
    }
    // Nothing is copied in part: with 5 chunks and room for 3, the host gets the number 5 and the
    // error, and can call again.
    if (*piNumChunks < chunks->size()) {
      *piNumChunks = chunks->size();
      return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::copy(chunks->begin(), chunks->end(), pChunkData);
    *piNumChunks = chunks->size();
    return GC_ERR_SUCCESS;
  });
}

// The build fails if an exported function's signature drifts from the pointer type in the GenTL
// header, through which hosts call it.
static_assert(std::is_same_v<decltype(&DSGetBufferInfo), PDSGetBufferInfo>);
static_assert(std::is_same_v<decltype(&DSGetNumBufferParts), PDSGetNumBufferParts>);
static_assert(std::is_same_v<decltype(&DSGetBufferPartInfo), PDSGetBufferPartInfo>);
static_assert(std::is_same_v<decltype(&DSGetBufferChunkData), PDSGetBufferChunkData>);

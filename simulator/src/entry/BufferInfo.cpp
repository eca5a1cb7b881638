// DSGetBufferInfo: the standard buffer commands and the producer-specific ones (>= 1000);
// DSGetBufferChunkData.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Export.h"
#include "core/InfoValue.h"
#include "entry/StreamLookup.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// Pairs a command with the function that reads its answer. The lambdas capture nothing and so
// convert to plain function pointers; an answer that needs the stream or the state cannot be given
// from here.
struct BufferInfoEntry {
  std::int32_t cmd;
  InfoValue (*get)(const Buffer&);
};

// A buffer the engine is filling is in neither place, so it answers false here and true to
// BUFFER_INFO_IS_ACQUIRING.
bool Queued(const Buffer& b) {
  return b.place == Place::Input || b.place == Place::Output;
}

// Searched from the top, the first match answering. The frame entries read b.frame, which the
// engine replaces under the state mutex only once the image bytes are written, so a fill in
// progress does not show in them.
const BufferInfoEntry kBufferInfo[] = {
    {BUFFER_INFO_BASE, [](const Buffer& b) { return InfoValue::Pointer(b.memory.get()); }},
    {BUFFER_INFO_SIZE, [](const Buffer& b) { return InfoValue::Size(b.size); }},
    {BUFFER_INFO_USER_PTR, [](const Buffer& b) { return InfoValue::Pointer(b.userPointer); }},
    {BUFFER_INFO_TIMESTAMP, [](const Buffer& b) { return InfoValue::UInt64(b.frame.timestamp); }},
    {BUFFER_INFO_NEW_DATA, [](const Buffer& b) { return InfoValue::Bool(b.frame.newData); }},
    {BUFFER_INFO_IS_QUEUED, [](const Buffer& b) { return InfoValue::Bool(Queued(b)); }},
    {BUFFER_INFO_IS_ACQUIRING,
     [](const Buffer& b) { return InfoValue::Bool(b.place == Place::Filling); }},
    {BUFFER_INFO_IS_INCOMPLETE,
     [](const Buffer& b) { return InfoValue::Bool(b.frame.incomplete); }},
    {BUFFER_INFO_TLTYPE, [](const Buffer&) { return InfoValue::String("Custom"); }},
    {BUFFER_INFO_SIZE_FILLED, [](const Buffer& b) { return InfoValue::Size(b.frame.sizeFilled); }},
    {BUFFER_INFO_WIDTH, [](const Buffer& b) { return InfoValue::Size(b.frame.width); }},
    {BUFFER_INFO_HEIGHT, [](const Buffer& b) { return InfoValue::Size(b.frame.height); }},
    {BUFFER_INFO_XOFFSET, [](const Buffer& b) { return InfoValue::Size(b.frame.offsetX); }},
    {BUFFER_INFO_YOFFSET, [](const Buffer& b) { return InfoValue::Size(b.frame.offsetY); }},
    {BUFFER_INFO_XPADDING, [](const Buffer&) { return InfoValue::Size(0); }},
    {BUFFER_INFO_YPADDING, [](const Buffer&) { return InfoValue::Size(0); }},
    {BUFFER_INFO_FRAMEID, [](const Buffer& b) { return InfoValue::UInt64(b.frame.frameId); }},
    {BUFFER_INFO_IMAGEPRESENT, [](const Buffer& b) { return InfoValue::Bool(b.frame.newData); }},
    {BUFFER_INFO_IMAGEOFFSET, [](const Buffer&) { return InfoValue::Size(0); }},
    {BUFFER_INFO_PAYLOADTYPE,
     [](const Buffer& b) {
       // A single-part image has a parts count of 0, even when chunks follow it; those are
       // reported by BUFFER_INFO_CONTAINS_CHUNKDATA instead.
       return InfoValue::Size(b.frame.parts.count ? PAYLOAD_TYPE_MULTI_PART : 1);  // 1: image
     }},
    {BUFFER_INFO_PIXELFORMAT,
     [](const Buffer& b) { return InfoValue::UInt64(b.frame.pixelFormat); }},
    {BUFFER_INFO_CHUNKLAYOUTID,
     [](const Buffer& b) { return InfoValue::UInt64(b.frame.chunkLayoutId); }},
    {BUFFER_INFO_CONTAINS_CHUNKDATA,
     [](const Buffer& b) { return InfoValue::Bool(b.frame.numChunks > 0); }},
};

}  // namespace

// Checks the stream handle, then the buffer handle, then the command, so a bad handle is reported
// even if the command is unknown too. The fixed table is searched before the state's custom
// entries; a custom entry with the number of a standard command is therefore not reached.
KDSIM_EXPORT GC_ERROR DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize) {
  const CallArgs args{{std::uint64_t(iInfoCmd)}};
  return RunInitialized(Ep::DSGetBufferInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    const Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    const InfoOut out{piType, pBuffer, piSize};
    for (const auto& e : kBufferInfo)
      if (e.cmd == iInfoCmd) return Answer(e.get(*b), out);
    // Custom values are raw bytes of whatever length was stored, answered with the type
    // INFO_DATATYPE_CUSTOM_ID.
    const auto custom = s.customBufferInfo.find(iInfoCmd);
    if (custom == s.customBufferInfo.end()) return GC_ERR_INVALID_PARAMETER;
    return Answer(
        InfoValue::Bytes(INFO_DATATYPE_CUSTOM_ID, custom->second.data(), custom->second.size()),
        out);
  });
}

// Clients call through the GenTL function pointer type, so a signature that drifts from it has to
// stop the build.
static_assert(std::is_same_v<decltype(&DSGetBufferInfo), PDSGetBufferInfo>);

// The chunks of the last frame written into the buffer: a null list asks for their number; a
// list shorter than that answers GC_ERR_BUFFER_TOO_SMALL with the number needed.
KDSIM_EXPORT GC_ERROR DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                           SINGLE_CHUNK_DATA* pChunkData,
                                           std::size_t* piNumChunks) {
  // Built before the null check in the lambda, so the count may be read only behind its own test.
  const CallArgs args{{piNumChunks != nullptr ? std::uint64_t(*piNumChunks) : 0}};
  return RunInitialized(Ep::DSGetBufferChunkData, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    const Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    if (piNumChunks == nullptr) return GC_ERR_INVALID_PARAMETER;
    // The caller's count stays untouched in this case. A frame with chunks lists at least the
    // image, even if no other chunk is enabled.
    if (b->frame.numChunks == 0) return GC_ERR_NO_DATA;
    // The same variable brings the capacity in and takes the count out, so it has to be saved
    // before the next line overwrites it.
    const std::size_t capacity = *piNumChunks;
    *piNumChunks = b->frame.numChunks;
    if (pChunkData == nullptr) return GC_ERR_SUCCESS;
    // An image with two enabled chunks makes 3 entries: a capacity of 2 ends here with the count
    // set to 3 and nothing copied to the list.
    if (capacity < b->frame.numChunks) return GC_ERR_BUFFER_TOO_SMALL;
    // The entries hold offsets from the buffer's start, not pointers, so they are of use only
    // together with BUFFER_INFO_BASE.
    std::copy(b->frame.chunks.begin(), b->frame.chunks.begin() + b->frame.numChunks, pChunkData);
    return GC_ERR_SUCCESS;
  });
}

static_assert(std::is_same_v<decltype(&DSGetBufferChunkData), PDSGetBufferChunkData>);

// DSGetBufferInfo: the standard buffer commands and the producer-specific ones (>= 1000).
#include <GenTL/GenTL.h>
#include "core/Export.h"
#include "core/InfoValue.h"
#include "entry/StreamLookup.h"

using namespace GenTL;
using namespace kdsim;

namespace {

struct BufferInfoEntry {
  std::int32_t cmd;
  InfoValue (*get)(const Buffer&);
};

bool Queued(const Buffer& b) {
  return b.place == Place::Input || b.place == Place::Output;
}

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
       return InfoValue::Size(b.frame.parts.count ? PAYLOAD_TYPE_MULTI_PART : 1);  // 1: image
     }},
    {BUFFER_INFO_PIXELFORMAT,
     [](const Buffer& b) { return InfoValue::UInt64(b.frame.pixelFormat); }},
};

}  // namespace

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
    const auto custom = s.customBufferInfo.find(iInfoCmd);
    if (custom == s.customBufferInfo.end()) return GC_ERR_INVALID_PARAMETER;
    return Answer(
        InfoValue::Bytes(INFO_DATATYPE_CUSTOM_ID, custom->second.data(), custom->second.size()),
        out);
  });
}

static_assert(std::is_same_v<decltype(&DSGetBufferInfo), PDSGetBufferInfo>);

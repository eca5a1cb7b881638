// DSGetNumBufferParts and DSGetBufferPartInfo: the parts of the frame a buffer last received.
#include <algorithm>

#include <GenTL/GenTL.h>
#include "core/Export.h"
#include "core/InfoValue.h"
#include "entry/StreamLookup.h"

using namespace GenTL;
using namespace kdsim;

namespace {

// Every part's format is a PFNC code.
constexpr std::uint64_t kPfncNamespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;

// The bytes of the part that lie in the filled buffer.
std::size_t DeliveredSize(const Buffer& b, const FramePart& part) {
  // Both values are unsigned, so without this test the subtraction below would wrap to a huge size
  // for a part that starts behind the filled bytes.
  if (part.offset >= b.frame.sizeFilled) return 0;
  // With parts of 8 and 16 bytes and 14 bytes filled, the first has 8 and the second 6. If chunks
  // follow, sizeFilled reaches past the parts and part.size is the limit.
  return std::min(part.size, b.frame.sizeFilled - part.offset);
}

// Counts whole rows only: at width 4 a 16-bit part has rows of 8 bytes, so 20 delivered bytes are
// 2 lines. A row of 0 bytes, as with width 0, gives 0 instead of a division by zero.
std::size_t DeliveredLines(const Buffer& b, const FramePart& part) {
  const std::size_t row = std::size_t{b.frame.width} * BytesPerPixel(part.pixelFormat);
  return row ? DeliveredSize(b, part) / row : 0;
}

// The getters take the buffer as well as the part because the geometry and the filled size are
// kept once per frame, not in each part.
struct PartInfoEntry {
  std::int32_t cmd;
  InfoValue (*get)(const Buffer&, const FramePart&);
};

// All parts cover the same camera region, so width, height and offsets come from the frame.
// Format, data type, position and size are the part's own. BUFFER_PART_INFO_DATA_SIZE gives the
// bytes that arrived, which for an incomplete frame can be less than the whole plane.
const PartInfoEntry kPartInfo[] = {
    {BUFFER_PART_INFO_BASE,
     [](const Buffer& b, const FramePart& p) {
       // Points into the buffer's own memory; nothing is copied, so the pointer lasts no longer
       // than that memory.
       return InfoValue::Pointer(b.memory.get() + p.offset);
     }},
    {BUFFER_PART_INFO_DATA_SIZE,
     [](const Buffer& b, const FramePart& p) { return InfoValue::Size(DeliveredSize(b, p)); }},
    {BUFFER_PART_INFO_DATA_TYPE,
     [](const Buffer&, const FramePart& p) {
       return InfoValue::Size(static_cast<std::size_t>(p.dataType));
     }},
    {BUFFER_PART_INFO_DATA_FORMAT,
     [](const Buffer&, const FramePart& p) { return InfoValue::UInt64(p.pixelFormat); }},
    {BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE,
     [](const Buffer&, const FramePart&) { return InfoValue::UInt64(kPfncNamespace); }},
    {BUFFER_PART_INFO_WIDTH,
     [](const Buffer& b, const FramePart&) { return InfoValue::Size(b.frame.width); }},
    {BUFFER_PART_INFO_HEIGHT,
     [](const Buffer& b, const FramePart&) { return InfoValue::Size(b.frame.height); }},
    {BUFFER_PART_INFO_XOFFSET,
     [](const Buffer& b, const FramePart&) { return InfoValue::Size(b.frame.offsetX); }},
    {BUFFER_PART_INFO_YOFFSET,
     [](const Buffer& b, const FramePart&) { return InfoValue::Size(b.frame.offsetY); }},
    {BUFFER_PART_INFO_XPADDING, [](const Buffer&, const FramePart&) { return InfoValue::Size(0); }},
    {BUFFER_PART_INFO_SOURCE_ID,
     [](const Buffer&, const FramePart&) { return InfoValue::UInt64(0); }},
    {BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT,
     [](const Buffer& b, const FramePart& p) { return InfoValue::Size(DeliveredLines(b, p)); }},
    {BUFFER_PART_INFO_REGION_ID,
     [](const Buffer&, const FramePart&) { return InfoValue::UInt64(0); }},
    {BUFFER_PART_INFO_DATA_PURPOSE_ID,
     [](const Buffer&, const FramePart& p) { return InfoValue::UInt64(p.component); }},
};

}  // namespace

// A single-part image answers 0 with success, not an error; its data is described by
// DSGetBufferInfo alone.
KDSIM_EXPORT GC_ERROR DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t* piNumParts) {
  return RunInitialized(Ep::DSGetNumBufferParts, {}, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    const Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    if (piNumParts == nullptr) return GC_ERR_INVALID_PARAMETER;
    *piNumParts = b->frame.parts.count;
    return GC_ERR_SUCCESS;
  });
}

// Finds the part first and the command second, so an index out of range is reported even when the
// command is unknown as well.
KDSIM_EXPORT GC_ERROR DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t iPartIndex, std::int32_t iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer,
                                          std::size_t* piSize) {
  const CallArgs args{{std::uint64_t(iPartIndex), std::uint64_t(iInfoCmd)}};
  return RunInitialized(Ep::DSGetBufferPartInfo, args, [&](State& s, Lock&) -> GC_ERROR {
    Stream* st = FindModule<Stream>(s, hDataStream);
    if (st == nullptr) return GC_ERR_INVALID_HANDLE;
    const Buffer* b = FindStreamBuffer(s, *st, hBuffer);
    if (b == nullptr) return GC_ERR_INVALID_HANDLE;
    // With a count of 0 even index 0 ends here. The test also keeps the access below inside the
    // entries that were laid out, as the array has room for 3 whatever the count.
    if (iPartIndex >= b->frame.parts.count) return GC_ERR_INVALID_INDEX;
    const FramePart& part = b->frame.parts.parts[iPartIndex];
    for (const auto& e : kPartInfo)
      if (e.cmd == iInfoCmd) return Answer(e.get(*b, part), InfoOut{piType, pBuffer, piSize});
    // Custom entries are not consulted for parts, unlike in DSGetBufferInfo.
    return GC_ERR_INVALID_PARAMETER;
  });
}

static_assert(std::is_same_v<decltype(&DSGetNumBufferParts), PDSGetNumBufferParts>);
static_assert(std::is_same_v<decltype(&DSGetBufferPartInfo), PDSGetBufferPartInfo>);

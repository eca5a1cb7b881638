#include "KdGenericDeviceAccess/Buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "features/ChunkData.h"
#include "frame/ProducerCalls.h"
#include "modules/BufferHandles.h"
#include "modules/BufferParts.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::InfoResult;
using detail::InfoValue;
using detail::InfoWord;
using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

constexpr const char* kBufferInfoName = "DSGetBufferInfo";
constexpr const char* kQueueName = "DSQueueBuffer";

// The cached DSGetBufferInfo with the name its reports carry.
detail::EntryPoint<GenTL::PDSGetBufferInfo> BufferInfo(GenTL::PDSGetBufferInfo function) {
  return {function, kBufferInfoName};
}

// The paths off the per-frame one, out of line: a stream closed with its device (the
// caught-failure line) and a GenTL error (its line). Both give the neutral result.
template <InfoValue kind>
[[gnu::cold, gnu::noinline]] auto QueryClosedStream(GenTL::PDSGetBufferInfo function,
                                                    const detail::DataStreamState& stream,
                                                    GenTL::BUFFER_HANDLE buffer,
                                                    std::int32_t command,
                                                    std::string_view callContext,
                                                    std::string_view caughtContext) noexcept {
  return RunOperation(caughtContext, [&] {
    return detail::QueryInfoValue<kind>(BufferInfo(function), callContext, command, stream.Handle(),
                                        buffer);
  });
}

template <InfoValue kind>
[[gnu::cold, gnu::noinline]] auto BufferInfoFailed(GenTL::GC_ERROR result,
                                                   std::string_view callContext) noexcept {
  detail::ReportGenTLError(result, kBufferInfoName, callContext);
  return decltype(InfoResult<kind>(0)){};
}

[[gnu::cold, gnu::noinline]] void QueueFailed(GenTL::GC_ERROR result,
                                              std::string_view context) noexcept {
  detail::ReportGenTLError(result, kQueueName, context);
}

// Queue's general path: the library the chain holds now, its DSQueueBuffer looked up.
[[gnu::noinline]] bool QueueThroughChain(const detail::DataStreamState& stream,
                                         const LibraryShare& own, GenTL::BUFFER_HANDLE buffer,
                                         std::string_view context) noexcept {
  return RunOperation(context, [&] {
    LibraryShare current;
    const LibraryShare& library = detail::LibraryForCall(stream, own, current);
    const auto queue = RequireEntryPoint<GenTL::PDSQueueBuffer>(library, kQueueName);
    queue.Call(context, stream.Handle(), buffer);
    return true;
  });
}

// One getter: the silent neutral result without the cached entry point (the constructor
// reported it), else one producer call. GenTL errors carry `kCall`, caught failures `kCaught`.
// A getter runs once per frame: its own path is the producer call and a few loads, inlined
// into the exported getter; the reports are out of line, and the contexts are constants of
// the instance, so the handler needs nothing kept from before the call.
template <InfoValue kind, const std::string_view* kCall, const std::string_view* kCaught>
[[gnu::always_inline]] inline auto QueryBufferInfo(GenTL::PDSGetBufferInfo function,
                                                   const detail::DataStreamState& stream,
                                                   GenTL::BUFFER_HANDLE buffer,
                                                   std::int32_t command) noexcept {
  using Result = decltype(InfoResult<kind>(0));
  if (!function) return Result{};
  if (stream.closedWithDevice.load(std::memory_order_relaxed)) {
    return QueryClosedStream<kind>(function, stream, buffer, command, *kCall, *kCaught);
  }
  try {
    InfoWord<kind> word = 0;
    std::size_t size = sizeof word;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    const GenTL::GC_ERROR result = function(stream.handle.load(std::memory_order_relaxed), buffer,
                                            command, &type, &word, &size);
    if (result != GenTL::GC_ERR_SUCCESS) return BufferInfoFailed<kind>(result, *kCall);
    return InfoResult<kind>(word);
  } catch (...) {
    detail::ReportCaughtFailure(*kCaught);
    return Result{};
  }
}

// The getters' context texts: the call's (its GenTL error line) and the operation's.
constexpr std::string_view kInfoCall = "CBuffer DSGetBufferInfo";
constexpr std::string_view kGetMemoryPointer = "CBuffer GetMemoryPointer";
constexpr std::string_view kGetSize = "CBuffer GetSize";
constexpr std::string_view kGetTimeStamp = "CBuffer GetTimeStamp";
constexpr std::string_view kIsQueued = "CBuffer IsQueued";
constexpr std::string_view kIsAcquiring = "CBuffer IsAcquiring";
constexpr std::string_view kIsIncomplete = "CBuffer IsIncomplete";
constexpr std::string_view kGetSizeFilled = "CBuffer GetSizeFilled";
constexpr std::string_view kGetWidth = "CBuffer GetWidth";
constexpr std::string_view kGetHeight = "CBuffer GetHeight";
constexpr std::string_view kGetXOffset = "CBuffer GetXOffset";
constexpr std::string_view kGetYOffset = "CBuffer GetYOffset";
constexpr std::string_view kGetFrameID = "CBuffer GetFrameID";

}  // namespace

CBuffer::CBuffer(detail::LibraryKey, void* bufferHandle,
                 std::shared_ptr<detail::DataStreamState> parent)
    : bufferHandle_(bufferHandle), parent_(std::move(parent)), library_(parent_->Library()) {
  bufferInfo_ = detail::ResolveEntryPoint<GenTL::PDSGetBufferInfo>(library_, kBufferInfoName);
  numParts_ =
      detail::ResolveEntryPoint<GenTL::PDSGetNumBufferParts>(library_, detail::kNumBufferPartsName);
  partInfo_ =
      detail::ResolveEntryPoint<GenTL::PDSGetBufferPartInfo>(library_, detail::kBufferPartInfoName);
  if (!bufferInfo_) detail::ReportMissingEntryPoint(kBufferInfoName);
  if (!bufferInfo_ && !partInfo_) {
    // Nothing calls into the library through this buffer: no need to keep it loaded.
    // (GetNumParts needs the payload type first, so it never calls without DSGetBufferInfo.)
    numParts_ = nullptr;
    library_.reset();
  } else {
    // The library's answer never changes while it is loaded: asking now spares Queue the
    // lookup at every frame.
    queueBuffer_ = detail::ResolveEntryPoint<GenTL::PDSQueueBuffer>(library_, kQueueName);
  }
  detail::AddBufferHandle(bufferHandle_);
}

CBuffer::~CBuffer() {
  detail::DetachChunksOfBuffer(bufferHandle_);
  detail::RemoveBufferHandle(bufferHandle_);
}

[[gnu::flatten]] void* CBuffer::GetMemoryPointer() {
  return QueryBufferInfo<InfoValue::kAddress, &kInfoCall, &kGetMemoryPointer>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_BASE);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetSize() {
  return QueryBufferInfo<InfoValue::kSize, &kGetSize, &kGetSize>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_SIZE);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetTimeStamp() {
  return QueryBufferInfo<InfoValue::kUInt64, &kInfoCall, &kGetTimeStamp>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_TIMESTAMP);
}

[[gnu::flatten]] bool CBuffer::IsQueued() {
  return QueryBufferInfo<InfoValue::kFlag, &kIsQueued, &kIsQueued>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_IS_QUEUED);
}

[[gnu::flatten]] bool CBuffer::IsAcquiring() {
  return QueryBufferInfo<InfoValue::kFlag, &kIsAcquiring, &kIsAcquiring>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_IS_ACQUIRING);
}

[[gnu::flatten]] bool CBuffer::IsIncomplete() {
  return QueryBufferInfo<InfoValue::kFlag, &kIsIncomplete, &kIsIncomplete>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_IS_INCOMPLETE);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetSizeFilled() {
  return QueryBufferInfo<InfoValue::kSize, &kGetSizeFilled, &kGetSizeFilled>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_SIZE_FILLED);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetWidth() {
  return QueryBufferInfo<InfoValue::kSize, &kGetWidth, &kGetWidth>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_WIDTH);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetHeight() {
  return QueryBufferInfo<InfoValue::kSize, &kGetHeight, &kGetHeight>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_HEIGHT);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetXOffset() {
  return QueryBufferInfo<InfoValue::kSize, &kGetXOffset, &kGetXOffset>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_XOFFSET);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetYOffset() {
  return QueryBufferInfo<InfoValue::kSize, &kGetYOffset, &kGetYOffset>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_YOFFSET);
}

[[gnu::flatten]] std::uint64_t CBuffer::GetFrameID() {
  return QueryBufferInfo<InfoValue::kUInt64, &kGetFrameID, &kGetFrameID>(
      bufferInfo_, *parent_, bufferHandle_, GenTL::BUFFER_INFO_FRAMEID);
}

std::uint64_t CBuffer::GetCustomInfoSize(std::int32_t ID) {
  static constexpr std::string_view kContext = "CBuffer GetCustomInfoSize";
  if (!bufferInfo_) return 0;
  return RunOperation(kContext, [&] {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    std::size_t size = 0;
    BufferInfo(bufferInfo_)
        .Call(kContext, parent_->Handle(), bufferHandle_, ID, &type, nullptr, &size);
    return static_cast<std::uint64_t>(size);
  });
}

std::optional<std::vector<std::uint8_t>> CBuffer::GetCustomInfoData(std::int32_t ID,
                                                                    std::int32_t size) {
  static constexpr std::string_view kContext = "CBuffer GetCustomInfoData";
  if (!bufferInfo_) return std::nullopt;
  return RunOperation(kContext, [&]() -> std::optional<std::vector<std::uint8_t>> {
    // A negative count taken as unsigned is far beyond what can be allocated: the vector
    // refuses it, which is this operation's caught failure.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(size)));
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_CUSTOM_ID;
    std::size_t written = data.size();
    BufferInfo(bufferInfo_)
        .Call(kContext, parent_->Handle(), bufferHandle_, ID, &type,
              data.empty() ? nullptr : data.data(), &written);
    // A producer may report more than the buffer holds (or, for size 0, the item's size):
    // only the bytes the buffer really holds are returned.
    data.resize(std::min(written, data.size()));
    return data;
  });
}

bool CBuffer::Queue() {
  static constexpr std::string_view kContext = "CBuffer Queue";
  // The producer refills the memory once it is queued: no map may read its chunks any more.
  detail::DetachChunksOfBuffer(bufferHandle_);
  // Runs once per frame: the chain is read afresh, but normally only to learn that the system
  // still holds the library this buffer keeps loaded, whose DSQueueBuffer it keeps. Anything
  // else (another library, none, a stream closed with its device) takes the general path.
  const detail::ProducerLibrary* const held = parent_->HeldLibrary();
  if (held != nullptr && held == library_.get() && queueBuffer_ &&
      !parent_->closedWithDevice.load(std::memory_order_relaxed)) {
    try {
      const GenTL::GC_ERROR result =
          queueBuffer_(parent_->handle.load(std::memory_order_relaxed), bufferHandle_);
      if (result == GenTL::GC_ERR_SUCCESS) return true;
      QueueFailed(result, kContext);
    } catch (...) {
      detail::ReportCaughtFailure(kContext);
    }
    return false;
  }
  return QueueThroughChain(*parent_, library_, bufferHandle_, kContext);
}

}  // namespace KdGenericDeviceAccess

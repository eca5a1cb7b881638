// The data stream's counters, flags and transport type (DSGetInfo).
#include "KdGenericDeviceAccess/DataStream.h"

#include "frame/ProducerCalls.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

using detail::InfoValue;

// Runs `query(getInfo, streamHandle)` inside the operation's handler. GenTL errors carry
// `callContext`, caught failures `caughtContext` (they differ for one getter only).
template <typename Query>
auto QueryStreamInfo(const detail::DataStreamState& state, std::string_view callContext,
                     std::string_view caughtContext, Query&& query) {
  // RunOperation gets caughtContext while the query gets callContext, which is how one getter can
  // report its two kinds of failure under different names. The result type is whatever the query
  // returns.
  return RunOperation(caughtContext, [&] {
    const LibraryShare library = state.Library();
    const auto getInfo = RequireEntryPoint<GenTL::PDSGetInfo>(library, "DSGetInfo");
    return query(getInfo, callContext, state.Handle());
  });
}

template <InfoValue kind>
auto StreamInfo(const detail::DataStreamState& state, std::string_view callContext,
                std::int32_t command, std::string_view caughtContext = {}) {
  // An omitted last argument means one name for both. GetDeliveredBuffers passes none, so both
  // texts are "CDataStream GetDeliveredBuffers"; GetIsGrabbing passes its own and keeps two.
  if (caughtContext.empty()) caughtContext = callContext;
  return QueryStreamInfo(
      state, callContext, caughtContext,
      [command](const auto& getInfo, std::string_view context, GenTL::DS_HANDLE stream) {
        // The kind must fit the type GenTL defines for the command. Frame counters are 64-bit
        // values, while buffer counts and payload sizes have the platform's size type, so a new
        // getter needs the matching pair.
        return detail::QueryInfoValue<kind>(getInfo, context, command, stream);
      });
}

}  // namespace

// Counts from the last acquisition start, so it is no lifetime total.
std::uint64_t CDataStream::GetDeliveredBuffers() {
  return StreamInfo<InfoValue::kUInt64>(*state_, "CDataStream GetDeliveredBuffers",
                                        GenTL::STREAM_INFO_NUM_DELIVERED);
}

// Frames dropped because no empty buffer was ready. A rising value calls for more buffers or for
// queuing them again sooner.
std::uint64_t CDataStream::GetLostFrames() {
  return StreamInfo<InfoValue::kUInt64>(*state_, "CDataStream GetLostFrames",
                                        GenTL::STREAM_INFO_NUM_UNDERRUN);
}

// The producer's own count, not the length of announcedBuffers, so the two can be compared when
// tracking down a buffer.
std::uint64_t CDataStream::GetAnnouncedBuffers() {
  return StreamInfo<InfoValue::kSize>(*state_, "CDataStream GetAnnouncedBuffers",
                                      GenTL::STREAM_INFO_NUM_ANNOUNCED);
}

std::uint64_t CDataStream::GetQueuedBuffers() {
  return StreamInfo<InfoValue::kSize>(*state_, "CDataStream GetQueuedBuffers",
                                      GenTL::STREAM_INFO_NUM_QUEUED);
}

// Filled buffers the host has not fetched yet, as opposed to GetQueuedBuffers, which concerns
// those meant for filling.
std::uint64_t CDataStream::GetAwaitingDeliveryBuffers() {
  return StreamInfo<InfoValue::kSize>(*state_, "CDataStream GetAwaitingDeliveryBuffers",
                                      GenTL::STREAM_INFO_NUM_AWAIT_DELIVERY);
}

// Includes frames that were begun but not delivered, so it can run ahead of GetDeliveredBuffers.
std::uint64_t CDataStream::GetStartedFrames() {
  return StreamInfo<InfoValue::kUInt64>(*state_, "CDataStream GetStartedFrames",
                                        GenTL::STREAM_INFO_NUM_STARTED);
}

// Usable for sizing buffers when GetDefinesPayloadSize is true; otherwise the size has to come
// from the remote device's features.
std::uint64_t CDataStream::GetPayloadSize() {
  return StreamInfo<InfoValue::kSize>(*state_, "CDataStream GetPayloadSize",
                                      GenTL::STREAM_INFO_PAYLOAD_SIZE);
}

// The least number of buffers to announce before acquisition can start, so call CreateBuffer at
// least that often.
std::uint64_t CDataStream::GetMinimumBufferCount() {
  return StreamInfo<InfoValue::kSize>(*state_, "CDataStream GetMinimumBufferCount",
                                      GenTL::STREAM_INFO_BUF_ANNOUNCE_MIN);
}

bool CDataStream::GetIsGrabbing() {
  // The one getter whose caught failure is reported under a different name.
  return StreamInfo<InfoValue::kFlag>(*state_, "CDataStream GetIsGrabbing",
                                      GenTL::STREAM_INFO_IS_GRABBING, "CDataStream IsGrabbing");
}

bool CDataStream::GetDefinesPayloadSize() {
  return StreamInfo<InfoValue::kFlag>(*state_, "CDataStream GetDefinesPayloadSize",
                                      GenTL::STREAM_INFO_DEFINES_PAYLOADSIZE);
}

std::optional<std::string> CDataStream::GetTLType() {
  static constexpr std::string_view kContext = "CDataStream GetTLType";
  // Goes to QueryStreamInfo directly because StreamInfo reads values through QueryInfoValue, while
  // a text needs QueryInfoString.
  return QueryStreamInfo(
      *state_, kContext, kContext,
      [](const auto& getInfo, std::string_view context, GenTL::DS_HANDLE stream) {
        return detail::QueryInfoString(getInfo, context, GenTL::STREAM_INFO_TLTYPE, stream);
      });
}

}  // namespace KdGenericDeviceAccess

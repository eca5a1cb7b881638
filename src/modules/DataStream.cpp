/*
 * Drives one data stream: it opens and closes it, announces and revokes buffers, moves buffers
 * between the queues and starts or stops acquisition. Operations run inside RunOperation under
 * their own context text and look up the producer function when they are called. The lasting state
 * sits in a shared DataStreamState that the created buffers receive too. Its list of announced
 * buffers, guarded by registryMutex, is what the device's Close later uses to revoke those still
 * left. The device has to be open before Open, and Open comes before the operations that need the
 * stream handle.
 */
#include "KdGenericDeviceAccess/DataStream.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "features/ChunkData.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"
#include "modules/ModuleOperations.h"
#include "modules/ModuleState.h"

namespace KdGenericDeviceAccess {

using detail::LibraryShare;
using detail::RequireEntryPoint;
using detail::RunOperation;

namespace {

// One DSFlushQueue operation on the stream.
bool FlushQueue(const detail::DataStreamState& state, std::string_view context,
                std::int32_t operation) {
  // Buffers moved back to the input pool are refilled: their chunks go first.
  if (operation == GenTL::ACQ_QUEUE_ALL_TO_INPUT || operation == GenTL::ACQ_QUEUE_UNQUEUED_TO_INPUT)
    detail::DetachChunksBelow(state);
  // The detaching above happens outside this operation and before the flush, because the producer
  // may start refilling a buffer as soon as it is back in the input pool.
  return RunOperation(context, [&] {
    const LibraryShare library = state.Library();
    const auto flush = RequireEntryPoint<GenTL::PDSFlushQueue>(library, "DSFlushQueue");
    flush.Call(context, state.Handle(), operation);
    return true;
  });
}

}  // namespace

// The unnamed key limits construction to code that can obtain one, while the constructor stays
// reachable for std::make_shared.
CDataStream::CDataStream(detail::LibraryKey, std::shared_ptr<detail::DataStreamState> state)
    : state_(std::move(state)) {}

CDataStream::~CDataStream() = default;

std::string CDataStream::GetID() const {
  return state_->id;
}

bool CDataStream::Open(StringMapping xmlTransformation) {
  static constexpr std::string_view kContext = "CDataStream Open";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    // The stream is opened by its ID under the device's handle, so a closed device has nothing to
    // open it from.
    const GenTL::DS_HANDLE stream = detail::OpenChildModule<GenTL::PDevOpenDataStream>(
        library, "DevOpenDataStream", kContext, state_->DeviceHandle(), state_->id, state_->handle);
    // The stream's session is begun beneath the device's current session, as an argument, hence
    // before the feature map is published with it.
    detail::PublishFeatureMap(
        featureMap_, stream, library, std::move(xmlTransformation),
        state_->session.Begin("DataStream", state_->device->session.Current()));
    return true;
  });
}

bool CDataStream::Close() {
  static constexpr std::string_view kContext = "CDataStream Close";
  // Goes first because attached chunk data refers to buffer memory, which the producer frees when
  // the stream closes.
  detail::DetachChunksBelow(*state_);
  return RunOperation(kContext, [&] {
    detail::CloseChildModule<GenTL::PDSClose>(*state_, "DSClose", kContext, state_->handle);
    state_->session.End();
    // The producer released the stream's buffers and events with it.
    std::lock_guard<std::mutex> lock(state_->registryMutex);
    state_->announcedBuffers.clear();
    state_->registeredEvents.clear();
    return true;
  });
}

std::shared_ptr<CBuffer> CDataStream::CreateBuffer(std::uint32_t payloadSize) {
  static constexpr std::string_view kContext = "CDataStream CreateBuffer";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    const auto announce =
        RequireEntryPoint<GenTL::PDSAllocAndAnnounceBuffer>(library, "DSAllocAndAnnounceBuffer");
    GenTL::BUFFER_HANDLE buffer = nullptr;
    // The null argument is the optional user pointer, which is not used here. The payload size is
    // widened to std::size_t, which GenTL expects.
    announce.Call(kContext, state_->Handle(), std::size_t{payloadSize}, nullptr, &buffer);
    auto created = std::make_shared<CBuffer>(detail::InternalAccess::Key(), buffer, state_);
    // Taken after the announcement, so the producer call runs without the lock. The recorded
    // handle lets the device's Close revoke the buffer later.
    std::lock_guard<std::mutex> lock(state_->registryMutex);
    state_->announcedBuffers.push_back(buffer);
    return created;
  });
}

bool CDataStream::RevokeBuffer(const std::shared_ptr<CBuffer>& buffer) {
  static constexpr std::string_view kContext = "CDataStream RevokeBuffer";
  return RunOperation(kContext, [&] {
    if (!buffer) throw std::invalid_argument("no buffer given");
    // Must precede the revoke: chunks still attached would refer to memory the producer is about
    // to free.
    detail::DetachChunksOfBuffer(detail::InternalAccess::Handle(*buffer));
    const LibraryShare library = state_->Library();
    const auto revoke = RequireEntryPoint<GenTL::PDSRevokeBuffer>(library, "DSRevokeBuffer");
    // The two null arguments decline the memory address and user pointer that GenTL can hand back.
    revoke.Call(kContext, state_->Handle(), detail::InternalAccess::Handle(*buffer), nullptr,
                nullptr);
    // The entry is removed after the revoke succeeded, so a buffer that could not be revoked stays
    // listed for the device's Close to try again. A handle missing from the list changes nothing.
    std::lock_guard<std::mutex> lock(state_->registryMutex);
    auto& announced = state_->announcedBuffers;
    const auto it =
        std::find(announced.begin(), announced.end(), detail::InternalAccess::Handle(*buffer));
    if (it != announced.end()) announced.erase(it);
    return true;
  });
}

// These buffers go towards the host and are not refilled, so their chunks stay attached.
bool CDataStream::FlushInputToOutputQueue() {
  return FlushQueue(*state_, "CDataStream FlushInputToOutputQueue",
                    GenTL::ACQ_QUEUE_INPUT_TO_OUTPUT);
}

bool CDataStream::DiscardOutputBuffers() {
  return FlushQueue(*state_, "CDataStream DiscardOutputBuffers", GenTL::ACQ_QUEUE_OUTPUT_DISCARD);
}

bool CDataStream::FlushAllToInputQueue() {
  return FlushQueue(*state_, "CDataStream FlushAllToInputQueue", GenTL::ACQ_QUEUE_ALL_TO_INPUT);
}

// Collects buffers that are in neither queue, such as those left over by DiscardAllBuffers, so
// they can be filled again.
bool CDataStream::FlushUnqueuedToInputQueue() {
  return FlushQueue(*state_, "CDataStream FlushUnqueuedToInputQueue",
                    GenTL::ACQ_QUEUE_UNQUEUED_TO_INPUT);
}

// The buffers leave the queues but remain announced, so announcedBuffers is not touched.
bool CDataStream::DiscardAllBuffers() {
  return FlushQueue(*state_, "CDataStream DiscardAllBuffers", GenTL::ACQ_QUEUE_ALL_DISCARD);
}

bool CDataStream::StartAcquisition() {
  static constexpr std::string_view kContext = "CDataStream StartAcquisition";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    const auto start = RequireEntryPoint<GenTL::PDSStartAcquisition>(library, "DSStartAcquisition");
    // Acquire until stopped.
    start.Call(kContext, state_->Handle(), GenTL::ACQ_START_FLAGS_DEFAULT, GenTL::GENTL_INFINITE);
    return true;
  });
}

// Stops the acquisition without flushing; what becomes of the queued buffers is decided by a
// separate flush or discard call.
bool CDataStream::StopAcquisition() {
  static constexpr std::string_view kContext = "CDataStream StopAcquisition";
  return RunOperation(kContext, [&] {
    const LibraryShare library = state_->Library();
    const auto stop = RequireEntryPoint<GenTL::PDSStopAcquisition>(library, "DSStopAcquisition");
    stop.Call(kContext, state_->Handle(), GenTL::ACQ_STOP_FLAGS_DEFAULT);
    return true;
  });
}

std::shared_ptr<CFeatureMap> CDataStream::FeatureMap() const {
  // Read atomically because Open may replace the pointer on another thread. The returned copy
  // keeps its map alive after such a replacement.
  return std::atomic_load(&featureMap_);
}

}  // namespace KdGenericDeviceAccess

#include "KdGenericDeviceAccess/Acquisition.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "KdGenericDeviceAccess/Buffer.h"
#include "KdGenericDeviceAccess/DataStream.h"
#include "KdGenericDeviceAccess/Event.h"
#include "KdGenericDeviceAccess/EventManager.h"
#include "KdGenericDeviceAccess/Feature.h"
#include "KdGenericDeviceAccess/FeatureMap.h"
#include "KdGenericDeviceAccess/GenTLConstants.h"
#include "camera/AcquisitionShared.h"
#include "events/FilledBufferLookup.h"
#include "frame/InternalAccess.h"
#include "frame/ProducerCalls.h"

namespace KdGenericDeviceAccess {
namespace {

using detail::AcquisitionShared;
using detail::ReportedFailure;

// The remote device's feature of that name and kind, when it has one that can be written.
std::shared_ptr<CFeature> WritableRemote(const std::shared_ptr<CFeatureMap>& remote,
                                         const char* name, CFeatureTypeInfo kind) {
  auto feature = remote ? remote->Find(name) : nullptr;
  return feature && feature->FeatureType() == kind && feature->IsWriteable() ? feature : nullptr;
}

// The stream's own payload size when it defines one, else the remote device's PayloadSize.
std::uint64_t PayloadSizeOf(CDataStream& stream, const std::shared_ptr<CFeatureMap>& remote) {
  const std::uint64_t streamSize = stream.GetPayloadSize();
  if (stream.GetDefinesPayloadSize() && streamSize > 0) return streamSize;
  auto feature = remote ? remote->Find("PayloadSize") : nullptr;
  if (feature && feature->FeatureType() == CFeatureTypeInfo::INTEGER && feature->IsReadable()) {
    const std::int64_t value = feature->GetIntegerValue();
    if (value > 0) return static_cast<std::uint64_t>(value);
  }
  if (streamSize > 0) return streamSize;
  throw std::runtime_error(
      "cannot tell the payload size: neither the stream nor the remote device reports one");
}

// The buffers Start announces: at least one, and at least the stream's minimum.
std::uint64_t BufferSetCount(CDataStream& stream, std::uint32_t bufferCount) {
  return std::max<std::uint64_t>({bufferCount, stream.GetMinimumBufferCount(), std::uint64_t{1}});
}

std::uint64_t BufferSetBytes(std::uint64_t count, std::uint64_t payloadSize) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  return count > most / payloadSize ? most : count * payloadSize;
}

// Runs the undo steps in reverse order; true when every one succeeded.
bool RunTeardown(AcquisitionShared& shared) {
  bool ok = true;
  for (auto it = shared.teardown.rbegin(); it != shared.teardown.rend(); ++it) ok = (*it)() && ok;
  shared.teardown.clear();
  return ok;
}

void SetUp(AcquisitionShared& shared, const std::shared_ptr<CFeatureMap>& remote,
           std::uint32_t bufferCount, std::uint64_t bufferMemoryLimit) {
  CDataStream& stream = *shared.stream;
  shared.payloadSize = PayloadSizeOf(stream, remote);
  if (shared.payloadSize > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("the payload size " + std::to_string(shared.payloadSize) +
                             " is larger than a buffer can be");
  }
  const std::uint64_t count = BufferSetCount(stream, bufferCount);
  // Refused before anything is announced: the producer allocates the whole set at once.
  if (BufferSetBytes(count, shared.payloadSize) > bufferMemoryLimit) {
    throw std::runtime_error(
        std::to_string(count) + " buffers of " + std::to_string(shared.payloadSize) +
        " bytes exceed the buffer memory limit of " + std::to_string(bufferMemoryLimit) + " bytes");
  }

  // Each failing call below has written its own line.
  shared.event = CEventManager::RegisterEvent(shared.stream, EventType::kNewBuffer);
  if (!shared.event) throw ReportedFailure{};
  shared.eventState = detail::InternalAccess::State(*shared.event).get();
  shared.teardown.push_back([&shared] {
    CEventManager::UnregisterEvent(shared.event);
    return true;
  });
  shared.teardown.push_back([&shared] {
    bool ok = true;
    for (const auto& buffer : shared.buffers) ok = shared.stream->RevokeBuffer(buffer) && ok;
    return ok;
  });
  for (std::uint64_t i = 0; i < count; ++i) {
    auto buffer = stream.CreateBuffer(static_cast<std::uint32_t>(shared.payloadSize));
    if (!buffer) throw ReportedFailure{};
    shared.buffers.push_back(std::move(buffer));
  }
  // Emptying the queues makes every buffer revocable again.
  shared.teardown.push_back([&shared] { return shared.stream->DiscardAllBuffers(); });
  for (const auto& buffer : shared.buffers) {
    if (!buffer->Queue()) throw ReportedFailure{};
  }

  // The standard start sequence: lock the transport parameters, start the stream, then the
  // camera; stopping runs it backwards.
  if (auto locked = WritableRemote(remote, "TLParamsLocked", CFeatureTypeInfo::INTEGER)) {
    locked->SetIntegerValue(1);
    shared.teardown.push_back([locked] { return locked->SetIntegerValue(0); });
  }
  if (!stream.StartAcquisition()) throw ReportedFailure{};
  shared.teardown.push_back([&shared] { return shared.stream->StopAcquisition(); });
  if (auto start = WritableRemote(remote, "AcquisitionStart", CFeatureTypeInfo::COMMAND)) {
    start->ExecuteCommand();
    if (auto stop = WritableRemote(remote, "AcquisitionStop", CFeatureTypeInfo::COMMAND)) {
      shared.teardown.push_back([stop] { return stop->ExecuteCommand(); });
    }
  }
}

}  // namespace

std::unique_ptr<CAcquisition> CAcquisition::Start(const std::shared_ptr<CDataStream>& stream,
                                                  const std::shared_ptr<CFeatureMap>& remote,
                                                  std::uint32_t bufferCount) {
  return Start(stream, remote, bufferCount, kDefaultBufferMemoryLimit);
}

std::unique_ptr<CAcquisition> CAcquisition::Start(const std::shared_ptr<CDataStream>& stream,
                                                  const std::shared_ptr<CFeatureMap>& remote,
                                                  std::uint32_t bufferCount,
                                                  std::uint64_t bufferMemoryLimit) {
  static constexpr std::string_view kContext = "CAcquisition Start";
  std::shared_ptr<AcquisitionShared> shared;
  return detail::RunOperation(
      kContext,
      [&] {
        if (!stream) throw std::invalid_argument("no data stream given");
        shared = std::make_shared<AcquisitionShared>();
        shared->stream = stream;
        shared->streamState = detail::InternalAccess::State(*stream).get();
        try {
          SetUp(*shared, remote, bufferCount, bufferMemoryLimit);
        } catch (...) {
          RunTeardown(*shared);
          throw;
        }
        shared->active = true;
        return std::make_unique<CAcquisition>(detail::InternalAccess::Key(), shared);
      },
      [] {});
}

std::uint64_t CAcquisition::BufferMemory(const std::shared_ptr<CDataStream>& stream,
                                         const std::shared_ptr<CFeatureMap>& remote,
                                         std::uint32_t bufferCount) {
  return detail::RunOperation("CAcquisition BufferMemory", [&] {
    if (!stream) throw std::invalid_argument("no data stream given");
    return BufferSetBytes(BufferSetCount(*stream, bufferCount), PayloadSizeOf(*stream, remote));
  });
}

CAcquisition::CAcquisition(detail::LibraryKey, std::shared_ptr<AcquisitionShared> shared) noexcept
    : shared_(std::move(shared)) {}

CAcquisition::~CAcquisition() {
  Stop();
}

bool CAcquisition::Stop() {
  return detail::RunOperation("CAcquisition Stop", [&] {
    std::lock_guard<std::mutex> lock(shared_->stopMutex);
    detail::EndFrameReleases(*shared_);
    return RunTeardown(*shared_);
  });
}

// GetFilledBuffer's lookup on the acquisition's own registered event and buffer list.
CFrame CAcquisition::GetFrame(std::uint64_t timeoutMs) {
  AcquisitionShared& shared = *shared_;
  if (!shared.active.load(std::memory_order_acquire)) return {};
  const auto* const entry =
      detail::FilledBufferEntry(shared.buffers, *shared.eventState, *shared.streamState, timeoutMs);
  if (!entry) return {};
  // The frame's share of the acquisition keeps the buffer alive: its pointer to the buffer
  // owns nothing, so taking and releasing a frame count one share, not two.
  std::shared_ptr<CBuffer> buffer(std::shared_ptr<CBuffer>(), entry->get());
  return CFrame(detail::InternalAccess::Key(), std::move(buffer), shared_);
}

std::uint32_t CAcquisition::BufferCount() const noexcept {
  return static_cast<std::uint32_t>(shared_->buffers.size());
}

std::uint64_t CAcquisition::PayloadSize() const noexcept {
  return shared_->payloadSize;
}

const std::shared_ptr<CDataStream>& CAcquisition::Stream() const noexcept {
  return shared_->stream;
}

}  // namespace KdGenericDeviceAccess

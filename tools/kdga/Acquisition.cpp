#include "Acquisition.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

#include <KdGenericDeviceAccess/Buffer.h>
#include <KdGenericDeviceAccess/DataStream.h>
#include <KdGenericDeviceAccess/Event.h>
#include <KdGenericDeviceAccess/EventManager.h>
#include <KdGenericDeviceAccess/Feature.h>
#include <KdGenericDeviceAccess/GenTLConstants.h>

#include "ToolError.h"

namespace kda = KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

namespace kdga {
namespace {

// The longest single wait for a frame inside the producer: the loop still sees Ctrl-C and
// shows progress this often while no frame comes.
constexpr std::uint64_t kWaitSliceMs = 100;

// Undoes the set-up steps in reverse order, however the loop ends.
class Teardown {
 public:
  ~Teardown() {
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)();
  }
  void Then(std::function<void()> undo) { steps_.push_back(std::move(undo)); }

 private:
  std::vector<std::function<void()>> steps_;
};

// The remote device's integer or command of that name, when it has one that can be written.
std::shared_ptr<kda::CFeature> WritableRemote(const ModuleFeatures& remote, const char* name,
                                              kda::CFeatureTypeInfo kind) {
  auto feature = remote.FindOrNull(name);
  return feature && feature->FeatureType() == kind && feature->IsWriteable() ? feature : nullptr;
}

std::uint64_t PayloadSize(kda::CDataStream& stream, const ModuleFeatures& remote) {
  std::uint64_t streamSize = stream.GetPayloadSize();
  if (stream.GetDefinesPayloadSize() && streamSize > 0) return streamSize;
  auto feature = remote.FindOrNull("PayloadSize");
  if (feature && feature->FeatureType() == kda::CFeatureTypeInfo::INTEGER &&
      feature->IsReadable() && feature->GetIntegerValue() > 0) {
    return static_cast<std::uint64_t>(feature->GetIntegerValue());
  }
  if (streamSize > 0) return streamSize;
  throw ToolError(
      "cannot tell the payload size: neither the stream nor the remote device "
      "reports one");
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

AcquisitionResult Acquire(const std::shared_ptr<kda::CDataStream>& stream,
                          const ModuleFeatures& remote, const AcquisitionPlan& plan,
                          const FrameHandler& handler, const HeldFrameHandler& onHeld,
                          Progress& progress, const std::atomic<bool>& stop) {
  AcquisitionResult result;
  result.payloadSize = PayloadSize(*stream, remote);
  if (result.payloadSize > std::numeric_limits<std::uint32_t>::max()) {
    throw ToolError("the payload size " + std::to_string(result.payloadSize) +
                    " is larger than a buffer can be");
  }
  result.buffers = static_cast<std::uint32_t>(
      std::max<std::uint64_t>({plan.buffers, stream->GetMinimumBufferCount(), 1}));

  // Declared before the teardown, which still uses them.
  kda::BufferList buffers;
  std::shared_ptr<kda::CEvent> event;
  Teardown teardown;

  event = kda::CEventManager::RegisterEvent(stream, kda::EventType::kNewBuffer);
  if (!event) throw ToolError("cannot register the new-buffer event" + std::string(kLogHint));
  teardown.Then([&] { kda::CEventManager::UnregisterEvent(event); });

  teardown.Then([&] {
    for (const auto& buffer : buffers) stream->RevokeBuffer(buffer);
  });
  for (std::uint32_t i = 0; i < result.buffers; ++i) {
    auto buffer = stream->CreateBuffer(static_cast<std::uint32_t>(result.payloadSize));
    if (!buffer) throw ToolError("cannot announce acquisition buffers" + std::string(kLogHint));
    buffers.push_back(buffer);
  }

  // Emptying the queues makes every buffer revocable again.
  teardown.Then([&] { stream->DiscardAllBuffers(); });
  for (const auto& buffer : buffers) {
    if (!buffer->Queue()) throw ToolError("cannot queue a buffer" + std::string(kLogHint));
  }

  // The standard start sequence: lock the transport parameters, start the stream, then the
  // camera; stopping runs it backwards.
  if (auto locked = WritableRemote(remote, "TLParamsLocked", kda::CFeatureTypeInfo::INTEGER)) {
    locked->SetIntegerValue(1);
    teardown.Then([locked] { locked->SetIntegerValue(0); });
  }
  if (!stream->StartAcquisition()) {
    throw ToolError("cannot start the acquisition" + std::string(kLogHint));
  }
  teardown.Then([&] { stream->StopAcquisition(); });
  if (auto start = WritableRemote(remote, "AcquisitionStart", kda::CFeatureTypeInfo::COMMAND)) {
    start->ExecuteCommand();
    if (auto end = WritableRemote(remote, "AcquisitionStop", kda::CFeatureTypeInfo::COMMAND)) {
      teardown.Then([end] { end->ExecuteCommand(); });
    }
  }

  const auto started = Clock::now();
  auto lastFrame = started;
  const auto timeout = std::chrono::milliseconds(plan.timeoutMs);
  // The buffer the handler holds back; returned to the producer when the next one is held.
  std::shared_ptr<kda::CBuffer> held;
  const auto queueAgain = [](kda::CBuffer& buffer) {
    if (!buffer.Queue()) throw ToolError("cannot queue a buffer again" + std::string(kLogHint));
  };
  while (plan.frames == 0 || result.counts.frames < plan.frames) {
    if (stop.load()) {
      result.interrupted = true;
      break;
    }
    const auto waited = Clock::now() - lastFrame;
    if (waited > timeout) {
      result.timedOut = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout - waited);
    const std::uint64_t waitMs =
        std::clamp<std::uint64_t>(static_cast<std::uint64_t>(left.count()), 1, kWaitSliceMs);
    auto buffer = stream->GetFilledBuffer(buffers, event, waitMs);
    if (buffer) {
      lastFrame = Clock::now();
      ++result.counts.frames;
      bool incomplete = buffer->IsIncomplete();
      if (incomplete) ++result.counts.incomplete;
      if (handler(*buffer, incomplete)) {
        if (held) queueAgain(*held);
        held = std::move(buffer);
      } else {
        queueAgain(*buffer);
      }
    }
    double seconds = SecondsSince(started);
    if (progress.Due(seconds)) {
      result.counts.lost = stream->GetLostFrames();
      progress.Show(result.counts, seconds);
    }
  }
  result.seconds = std::chrono::duration<double>(lastFrame - started).count();
  result.counts.lost = stream->GetLostFrames();
  progress.Finish(result.counts, result.seconds);
  if (held && !result.timedOut) onHeld(*held);
  return result;
}

}  // namespace kdga

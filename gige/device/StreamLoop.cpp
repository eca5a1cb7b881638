// The stream channel: free-running or triggered frames to the host's stream destination, and
// the packets a host asks for again.
#include <algorithm>

#include "DeviceRegisters.h"
#include "GevDevice.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpStatus.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
namespace reg = registers;

constexpr std::uint32_t kMaxUnavailableReplies = 64;

}  // namespace

std::optional<Endpoint> GevDevice::StreamDestination() const {
  const std::uint32_t address = registers_.Get(bs::StreamRegister(0, bs::kStreamDestinationOffset));
  const std::uint32_t port = registers_.Get(bs::StreamRegister(0, bs::kStreamPortOffset)) & 0xFFFF;
  if (address == 0 || port == 0) return std::nullopt;
  return Endpoint{address, static_cast<std::uint16_t>(port)};
}

std::chrono::nanoseconds GevDevice::PacketDelay() const {
  const std::uint64_t ticks = registers_.Get(bs::StreamRegister(0, bs::kStreamPacketDelayOffset));
  const std::uint64_t frequency =
      (std::uint64_t{registers_.Get(bs::kTimestampFrequencyHigh)} << 32) |
      registers_.Get(bs::kTimestampFrequencyLow);
  if (ticks == 0 || frequency == 0) return std::chrono::nanoseconds::zero();
  // A 32-bit tick count times 10^9 still fits 64 bits.
  return std::chrono::nanoseconds(ticks * 1000000000 / frequency);
}

std::uint64_t GevDevice::TakeBlockId() {
  const bool extended = registers_.Get(bs::kGvcpConfiguration) & bs::kConfigExtendedIds;
  if (!extended) nextBlock_ &= 0xFFFF;
  if (nextBlock_ == 0) nextBlock_ = 1;  // 0 is no block
  return nextBlock_++;
}

void GevDevice::FillChunks(SentBlock& block) {
  std::uint8_t* out = block.chunkData.data();
  const auto put = [&out](std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) *out++ = static_cast<std::uint8_t>(value >> (8 * i));
  };
  put(reg::kImageChunkId, 4);
  put(block.layout->imageSize, 4);
  put(block.timestamp, 8);
  put(reg::kTimestampChunkId, 4);
  put(8, 4);
  put(block.blockId, 8);
  put(reg::kFrameIdChunkId, 4);
  put(8, 4);
}

void GevDevice::StreamLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    const bool triggered = registers_.Get(reg::kTriggerMode) != 0;
    const auto now = Clock::now();
    if (!acquiring_ || (triggered && pendingTriggers_ == 0)) {
      wake_.wait(lock);
      continue;
    }
    if (!triggered && now < nextFrame_) {
      wake_.wait_until(lock, nextFrame_);
      continue;
    }
    const auto destination = StreamDestination();
    if (!destination || !layout_) {
      wake_.wait_for(lock, std::chrono::milliseconds(10));  // until the host points it
      continue;
    }
    const double rate = options_.frameRate;
    const auto period =
        rate > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
            : Clock::duration::zero();
    nextFrame_ = std::max(nextFrame_ + period, now);
    if (triggered) --pendingTriggers_;
    const std::uint32_t scps = registers_.Get(bs::StreamRegister(0, bs::kStreamPacketSizeOffset));
    SentBlock block;
    block.blockId = TakeBlockId();
    block.timestamp = Timestamp(now);
    block.layout = layout_;
    block.packetSize = scps & bs::kPacketSizeMask;
    block.extendedId = registers_.Get(bs::kGvcpConfiguration) & bs::kConfigExtendedIds;
    if (layout_->chunks) FillChunks(block);
    const auto packetDelay = PacketDelay();
    sent_[block.blockId % kKeptBlocks] = block;
    if (registers_.Get(reg::kAcquisitionMode) == reg::kAcquisitionSingleFrame) {
      acquiring_ = false;
    }
    lock.unlock();
    stream_.SetDontFragment((scps & bs::kPacketSizeDoNotFragment) != 0);
    const std::uint64_t before = frameSender_->Counters().packets;
    frameSender_->Send(block, *destination, 0, block.TrailerId(), protocol::kStatusSuccess,
                       &faults_, packetDelay);
    const std::uint64_t sent = frameSender_->Counters().packets - before;
    lock.lock();
    QueueEvent(block);
    ++statistics_.framesSent;
    statistics_.packetsSent += sent;
  }
}

void GevDevice::Resend(const protocol::PacketResendCommand& command) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto destination = StreamDestination();
  if (!destination) return;
  const SentBlock block = sent_[command.blockId % kKeptBlocks];
  const bool known = block.layout && block.blockId == command.blockId &&
                     block.extendedId == command.extendedId && command.streamChannel == 0 &&
                     command.firstPacketId <= block.TrailerId();
  lock.unlock();
  const std::uint64_t before = resendSender_->Counters().packets;
  if (known) {
    resendSender_->Send(block, *destination, command.firstPacketId, command.lastPacketId,
                        protocol::kStatusPacketResend, nullptr);
  } else {
    const std::uint32_t last =
        std::min(command.lastPacketId, command.firstPacketId + kMaxUnavailableReplies - 1);
    for (std::uint32_t id = command.firstPacketId; id <= last && id >= command.firstPacketId;
         ++id) {
      resendSender_->SendStatus(command.blockId, command.extendedId, id,
                                protocol::kStatusPacketUnavailable, *destination);
    }
  }
  const std::uint64_t sent = resendSender_->Counters().packets - before;
  lock.lock();
  (known ? statistics_.packetsResent : statistics_.packetsUnavailable) += sent;
}

}  // namespace kdgige::device

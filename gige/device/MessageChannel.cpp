// The message channel: an event after each frame when the host asked for it, sent again until
// acknowledged or out of retries.
#include <algorithm>

#include "DeviceRegisters.h"
#include "GevDevice.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpEvents.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
namespace reg = registers;

}  // namespace

void GevDevice::QueueEvent(const SentBlock& block) {
  const std::uint32_t address = registers_.Get(bs::kMessageDestination);
  const std::uint32_t port = registers_.Get(bs::kMessagePort);
  if (registers_.Get(reg::kEventNotification) == 0 || address == 0 || port == 0) return;
  protocol::DeviceEvent event;
  event.eventId = reg::kExposureEndEventId;
  event.streamChannel = 0;
  event.blockId = block.blockId;
  event.timestamp = block.timestamp;
  for (const std::uint64_t value : {block.timestamp, block.blockId}) {
    for (int i = 7; i >= 0; --i) event.data.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  const std::uint8_t flags = static_cast<std::uint8_t>(
      protocol::kFlagAckRequired | (block.extendedId ? protocol::kFlagExtendedId : 0));
  if (++eventRequestId_ == 0) eventRequestId_ = 1;
  PendingEvent pending{
      eventRequestId_,
      protocol::EncodeCommand(protocol::Message::kEventData, flags, eventRequestId_,
                              protocol::EncodeEventData(event, block.extendedId)),
      Clock::now(), registers_.Get(bs::kMessageRetries)};
  message_.SendTo(pending.datagram.data(), pending.datagram.size(),
                  {address, static_cast<std::uint16_t>(port)});
  ++statistics_.eventsSent;
  if (pendingEvents_.size() == kMaxPendingEvents) {
    pendingEvents_.erase(pendingEvents_.begin());
    ++statistics_.eventsUnacknowledged;
  }
  pendingEvents_.push_back(std::move(pending));
}

void GevDevice::RetryEvents(Clock::time_point now) {
  const Endpoint to{registers_.Get(bs::kMessageDestination),
                    static_cast<std::uint16_t>(registers_.Get(bs::kMessagePort))};
  const auto timeout =
      std::chrono::milliseconds(std::max<std::uint32_t>(1, registers_.Get(bs::kMessageTimeout)));
  for (auto it = pendingEvents_.begin(); it != pendingEvents_.end();) {
    if (now - it->sentAt < timeout) {
      ++it;
    } else if (it->retriesLeft > 0 && to.address != 0 && to.port != 0) {
      --it->retriesLeft;
      it->sentAt = now;
      message_.SendTo(it->datagram.data(), it->datagram.size(), to);
      ++it;
    } else {
      ++statistics_.eventsUnacknowledged;
      it = pendingEvents_.erase(it);
    }
  }
}

void GevDevice::OnMessageAck(const std::uint8_t* data, std::size_t size) {
  const auto ack = protocol::DecodeAck(data, size);
  if (!ack || ack->message != protocol::Message::kEventDataAck) return;
  const auto it = std::find_if(pendingEvents_.begin(), pendingEvents_.end(),
                               [&](const PendingEvent& e) { return e.requestId == ack->ackId; });
  if (it == pendingEvents_.end()) return;
  pendingEvents_.erase(it);
  ++statistics_.eventsAcknowledged;
}

}  // namespace kdgige::device

/*
 * Receives the events a device sends on its own accord. A worker thread takes datagrams from the
 * one device address, decodes either event message into a common list, acknowledges when asked to,
 * and passes each event on to the sink, encoded again in a single form.
 */
#include "control/MessageChannel.h"

#include "protocol/GvcpEvents.h"
#include "protocol/GvcpHeader.h"

namespace kdgige {
namespace {

using namespace protocol;
// The worker looks at stop_ between waits, so this bounds how long Stop waits for an idle channel.
constexpr auto kPoll = std::chrono::milliseconds(50);

}  // namespace

bool MessageChannel::Open(std::uint32_t local, std::uint32_t device, Sink sink) {
  if (!socket_.Open({local, 0})) return false;
  device_ = device;
  // The device address and the sink are set before the thread starts, since it reads them without
  // a lock.
  sink_ = std::move(sink);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void MessageChannel::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void MessageChannel::Run() {
  std::uint8_t in[kGvcpMaxDatagram + 64];
  while (!stop_) {
    Endpoint from;
    const auto n = socket_.Receive(in, sizeof in, from, kPoll);
    if (!n || from.address != device_) continue;
    const auto command = DecodeCommand(in, *n);
    if (!command) continue;
    const bool extended = (command->flags & kFlagExtendedId) != 0;
    std::vector<DeviceEvent> events;
    if (command->message == Message::kEvent) {
      auto decoded = DecodeEvents(command->payload, command->payloadSize, extended);
      if (!decoded) continue;
      events = std::move(*decoded);
    } else if (command->message == Message::kEventData) {
      auto decoded = DecodeEventData(command->payload, command->payloadSize, extended);
      if (!decoded) continue;
      events.push_back(std::move(*decoded));
    } else {
      continue;
    }
    // The acknowledgement goes out before the sink runs, so a slow sink does not hold it up;
    // messages that failed to decode never get this far.
    if (command->flags & kFlagAckRequired) {
      const auto ack = EncodeAck(AckOf(command->message), 0, command->requestId, {});
      socket_.SendTo(from, ack.data(), ack.size());
    }
    // An exception leaving the thread function would end the process.
    try {
      for (const auto& e : events) sink_(EncodeEventData(e, false));
    } catch (...) {
      // Out of memory: this event is lost, the channel goes on.
    }
  }
}

}  // namespace kdgige

/*
 * Sends one encoded action command to each listed device in turn, then collects acknowledgements
 * on the same socket until every device has answered or the deadline passes. Nothing is sent
 * again, so the result may be lower than the number of devices. An empty list or a socket that
 * does not open gives 0.
 */
#include "control/ActionCommand.h"

#include <algorithm>

#include "net/UdpSocket.h"
#include "protocol/GvcpHeader.h"

namespace kdgige {

using namespace protocol;
using Clock = std::chrono::steady_clock;

std::size_t SendAction(const HostInterface& interface, const std::vector<std::uint32_t>& devices,
                       const ActionCommand& action, std::chrono::milliseconds timeout) {
  UdpSocket socket;
  if (devices.empty() || !socket.Open({interface.address, 0})) return 0;
  constexpr std::uint16_t kRequestId = 1;
  const std::uint8_t flags =
      kFlagAckRequired | (action.actionTime ? kFlagScheduledAction : std::uint8_t{0});
  const auto command = EncodeCommand(Message::kAction, flags, kRequestId, EncodeAction(action));
  for (const auto device : devices) {
    socket.SendTo({device, kGvcpPort}, command.data(), command.size());
  }
  std::vector<std::uint32_t> acknowledged;
  const auto deadline = Clock::now() + timeout;
  std::uint8_t in[kGvcpMaxDatagram + 64];
  while (acknowledged.size() < devices.size() && Clock::now() < deadline) {
    Endpoint from;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // The remaining time is cut to whole milliseconds and may come out as 0; at least 1 ms keeps
    // the loop from spinning near the deadline.
    const auto n =
        socket.Receive(in, sizeof in, from, std::max(left, std::chrono::milliseconds(1)));
    if (!n) continue;
    const auto ack = DecodeAck(in, *n);
    const bool ours = std::find(devices.begin(), devices.end(), from.address) != devices.end();
    const bool again =
        std::find(acknowledged.begin(), acknowledged.end(), from.address) != acknowledged.end();
    // A device counts once, and only with status 0: repeats, strangers and refusals are passed
    // over while the wait goes on.
    if (ack && ours && !again && ack->message == Message::kActionAck && ack->ackId == kRequestId &&
        ack->status == 0) {
      acknowledged.push_back(from.address);
    }
  }
  return acknowledged.size();
}

}  // namespace kdgige

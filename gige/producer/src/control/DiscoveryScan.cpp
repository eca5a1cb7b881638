/*
 * Runs one timed loop on one socket that both sends the discovery rounds and gathers the answers,
 * so replies are taken in between sends. Each answer is decoded, reduced to an address and added
 * unless that address is already known. The result is sorted, which makes its order independent of
 * which device answered first. If the socket does not open, the list is empty.
 */
#include "control/DiscoveryScan.h"

#include <algorithm>

#include "net/UdpSocket.h"
#include "protocol/GvcpHeader.h"

namespace kdgige {
namespace {

using Clock = std::chrono::steady_clock;
using namespace protocol;

constexpr int kSends = 3;
constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFF;

std::vector<std::uint32_t> Targets(const HostInterface& interface,
                                   const std::vector<std::uint32_t>& unicast) {
  std::vector<std::uint32_t> targets = unicast;
  targets.push_back(kLimitedBroadcast);
  targets.push_back(interface.SubnetBroadcast());
  return targets;
}

// Broadcasts leave through the interface itself; unicast follows the routing table.
void Send(const UdpSocket& socket, const HostInterface& interface, std::uint32_t target,
          const std::vector<std::uint8_t>& command) {
  const Endpoint to{target, kGvcpPort};
  // The subnet broadcast is recognized by value, so a unicast target equal to it also leaves
  // through the interface.
  if (target == kLimitedBroadcast || target == interface.SubnetBroadcast()) {
    socket.SendThrough(interface.index, to, command.data(), command.size());
  } else {
    socket.SendTo(to, command.data(), command.size());
  }
}

}  // namespace

std::vector<FoundDevice> Discover(const HostInterface& interface,
                                  const std::vector<std::uint32_t>& unicastTargets,
                                  std::chrono::milliseconds timeout) {
  std::vector<FoundDevice> found;
  UdpSocket socket;
  if (!socket.Open({interface.address, 0}, true)) return found;
  const auto targets = Targets(interface, unicastTargets);
  const auto start = Clock::now();
  const auto deadline = start + timeout;
  // The rounds are spread evenly: a timeout of 1000 ms gives sends at 0, 333 and 666 ms, which
  // leaves the last round time for its answers.
  const auto spacing = timeout / kSends;
  int sent = 0;
  std::uint8_t in[kGvcpMaxDatagram + 64];
  while (Clock::now() < deadline) {
    if (sent < kSends && Clock::now() >= start + spacing * sent) {
      // Rounds use request IDs 1 to 3, but the ID of an answer is not compared below, so a late
      // reply to an earlier round still counts.
      const auto command =
          EncodeCommand(Message::kDiscovery, kFlagAckRequired | kFlagAllowBroadcastAck,
                        static_cast<std::uint16_t>(sent + 1), {});
      for (const auto target : targets) Send(socket, interface, target, command);
      ++sent;
    }
    // Sleep no longer than until the next round is due, or until the deadline once all have been
    // sent.
    const auto next = sent < kSends ? std::min(deadline, start + spacing * sent) : deadline;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
    Endpoint from;
    // The wait may have been cut to 0 or already be negative, hence the minimum of 1 ms.
    const auto n =
        socket.Receive(in, sizeof in, from, std::max(wait, std::chrono::milliseconds(1)));
    if (!n) continue;
    const auto ack = DecodeAck(in, *n);
    if (!ack || ack->message != Message::kDiscoveryAck || ack->status != 0) continue;
    auto identity = DecodeDiscoveryAck(ack->payload, ack->payloadSize);
    if (!identity) continue;
    // A device may answer a broadcast from another socket than its control channel's, so its
    // address is the one it reports, when it reports one.
    const std::uint32_t address = identity->ip != 0 ? identity->ip : from.address;
    // Devices usually answer every round and both broadcasts; the first answer for an address is
    // kept.
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const FoundDevice& d) { return d.address == address; });
    if (!known) found.push_back({std::move(*identity), address});
  }
  std::sort(found.begin(), found.end(),
            [](const FoundDevice& a, const FoundDevice& b) { return a.address < b.address; });
  return found;
}

}  // namespace kdgige

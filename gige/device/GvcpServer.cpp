// The control channel: GVCP commands in, acknowledgements out, control privilege and the
// heartbeat that keeps it.
#include <poll.h>

#include <utility>

#include "DeviceRegisters.h"
#include "GevDevice.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpStatus.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
using protocol::Message;

constexpr int kPollMs = 20;

}  // namespace

void GevDevice::ControlLoop() {
  std::uint8_t buffer[2048];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      ExpireHeartbeat(Clock::now());
      RetryEvents(Clock::now());
    }
    // Control first, then the message channel's acknowledgements, then the broadcasts.
    pollfd fds[4] = {{control_.Fd(), POLLIN, 0}, {message_.Fd(), POLLIN, 0}};
    nfds_t count = 2;
    for (const auto& listener : broadcastSockets_) fds[count++] = {listener.Fd(), POLLIN, 0};
    if (poll(fds, count, kPollMs) <= 0) continue;
    if (fds[1].revents & POLLIN) {
      Endpoint from;
      const long size = message_.Receive(buffer, sizeof buffer, from, 0);
      std::lock_guard<std::mutex> lock(mutex_);
      if (size > 0) OnMessageAck(buffer, static_cast<std::size_t>(size));
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (i == 1) continue;
      if (!(fds[i].revents & POLLIN)) continue;
      const UdpSocket& socket = i == 0 ? control_ : broadcastSockets_[i - 2];
      Endpoint from;
      const long size = socket.Receive(buffer, sizeof buffer, from, 0);
      if (size > 0) HandleDatagram(buffer, static_cast<std::size_t>(size), from, i > 0);
    }
  }
}

void GevDevice::HandleDatagram(const std::uint8_t* data, std::size_t size, const Endpoint& from,
                               bool broadcast) {
  static const std::pair<Message, Handler> kRoutes[] = {
      {Message::kDiscovery, &GevDevice::OnDiscovery},
      {Message::kReadReg, &GevDevice::OnReadReg},
      {Message::kWriteReg, &GevDevice::OnWriteReg},
      {Message::kReadMem, &GevDevice::OnReadMem},
      {Message::kWriteMem, &GevDevice::OnWriteMem},
      {Message::kPacketResend, &GevDevice::OnPacketResend},
      {Message::kAction, &GevDevice::OnAction},
  };
  const auto command = protocol::DecodeCommand(data, size);
  if (!command) return;
  const bool discovery = command->message == Message::kDiscovery;
  if ((broadcast && !discovery && command->message != Message::kAction) ||
      (silentControl_ && !discovery)) {
    return;
  }
  std::optional<Reply> reply = Reply{protocol::kStatusNotImplemented, {}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++statistics_.commands;
    if (controller_ && *controller_ == from) lastHeard_ = Clock::now();
  }
  for (const auto& [message, handler] : kRoutes) {
    if (message == command->message) reply = (this->*handler)(*command, from);
  }
  if (!reply) return;
  if (!discovery && !(command->flags & protocol::kFlagAckRequired)) return;
  if (options_.faults.controlDelayMs > 0) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!WaitUnlessStopping(lock, options_.faults.controlDelayMs)) return;
  }
  Acknowledge(*command, *reply, from);
}

void GevDevice::Acknowledge(const protocol::GvcpCommand& command, const Reply& reply,
                            const Endpoint& to) {
  const auto datagram = protocol::EncodeAck(protocol::AckOf(command.message), reply.status,
                                            command.requestId, reply.payload);
  control_.SendTo(datagram.data(), datagram.size(), to);
}

bool GevDevice::WaitUnlessStopping(std::unique_lock<std::mutex>& lock, unsigned ms) {
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool GevDevice::Allowed(const Endpoint& from, bool write) const {
  if (!controller_) return !write;
  if (*controller_ == from) return true;
  const bool exclusive = registers_.Get(bs::kControlPrivilege) & bs::kPrivilegeExclusive;
  return !write && !exclusive;
}

void GevDevice::ExpireHeartbeat(Clock::time_point now) {
  if (!controller_) return;
  if (registers_.Get(bs::kGvcpConfiguration) & bs::kConfigHeartbeatDisable) return;
  const auto timeout = std::chrono::milliseconds(registers_.Get(bs::kHeartbeatTimeout));
  if (now - lastHeard_ <= timeout) return;
  ++statistics_.heartbeatExpiries;
  ReleaseControl();
}

void GevDevice::ReleaseControl() {
  controller_.reset();
  registers_.Set(bs::kControlPrivilege, 0);
  acquiring_ = false;
  registers_.Set(bs::StreamRegister(0, bs::kStreamPortOffset), 0);
  registers_.Set(bs::StreamRegister(0, bs::kStreamDestinationOffset), 0);
  registers_.Set(bs::kMessagePort, 0);
  registers_.Set(bs::kMessageDestination, 0);
  wake_.notify_all();
}

void GevDevice::SlowDown(const protocol::GvcpCommand& command, const Endpoint& to) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool pending = registers_.Get(bs::kGvcpConfiguration) & bs::kConfigPendingAck;
  const unsigned ms = options_.slowWriteMs;
  lock.unlock();
  if (pending && (command.flags & protocol::kFlagAckRequired)) {
    const auto datagram =
        protocol::EncodeAck(Message::kPendingAck, protocol::kStatusSuccess, command.requestId,
                            protocol::EncodePendingAck(static_cast<std::uint16_t>(ms)));
    control_.SendTo(datagram.data(), datagram.size(), to);
  }
  lock.lock();
  WaitUnlessStopping(lock, ms);
}

std::optional<GevDevice::Reply> GevDevice::OnDiscovery(const protocol::GvcpCommand&,
                                                       const Endpoint&) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Reply{protocol::kStatusSuccess, protocol::EncodeDiscoveryAck(Identity())};
}

std::optional<GevDevice::Reply> GevDevice::OnReadReg(const protocol::GvcpCommand& c,
                                                     const Endpoint& from) {
  const auto addresses = protocol::DecodeReadReg(c.payload, c.payloadSize);
  if (!addresses) return Reply{protocol::kStatusInvalidHeader, {}};
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Allowed(from, false)) return Reply{protocol::kStatusAccessDenied, {}};
  std::vector<std::uint32_t> values;
  for (const auto address : *addresses) {
    std::uint8_t probe[4];
    if (address % 4 != 0)
      return Reply{protocol::kStatusBadAlignment, protocol::EncodeReadRegAck(values)};
    if (!registers_.Read(address, 4, probe)) {
      return Reply{protocol::kStatusInvalidAddress, protocol::EncodeReadRegAck(values)};
    }
    values.push_back(registers_.Get(address));
  }
  return Reply{protocol::kStatusSuccess, protocol::EncodeReadRegAck(values)};
}

std::optional<GevDevice::Reply> GevDevice::OnWriteReg(const protocol::GvcpCommand& c,
                                                      const Endpoint& from) {
  const auto writes = protocol::DecodeWriteReg(c.payload, c.payloadSize);
  if (!writes) return Reply{protocol::kStatusInvalidHeader, {}};
  if (options_.slowWriteMs > 0) {
    for (const auto& write : *writes) {
      if (write.address >= registers::kFeatureBase && write.address < registers::kFeatureEnd) {
        SlowDown(c, from);
        break;
      }
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::uint16_t done = 0;
  for (const auto& write : *writes) {
    const std::uint16_t status = WriteRegister(write.address, write.value, from);
    if (status != protocol::kStatusSuccess) return Reply{status, protocol::EncodeWriteAck(done)};
    ++done;
  }
  return Reply{protocol::kStatusSuccess, protocol::EncodeWriteAck(done)};
}

std::optional<GevDevice::Reply> GevDevice::OnReadMem(const protocol::GvcpCommand& c,
                                                     const Endpoint& from) {
  const auto command = protocol::DecodeReadMem(c.payload, c.payloadSize);
  if (!command) return Reply{protocol::kStatusInvalidParameter, {}};
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Allowed(from, false)) return Reply{protocol::kStatusAccessDenied, {}};
  if (command->address % 4 != 0) return Reply{protocol::kStatusBadAlignment, {}};
  protocol::MemoryData data{command->address, std::vector<std::uint8_t>(command->count)};
  if (!registers_.Read(command->address, command->count, data.data.data())) {
    return Reply{protocol::kStatusInvalidAddress, {}};
  }
  return Reply{protocol::kStatusSuccess, protocol::EncodeMemoryData(data)};
}

std::optional<GevDevice::Reply> GevDevice::OnWriteMem(const protocol::GvcpCommand& c,
                                                      const Endpoint& from) {
  const auto data = protocol::DecodeMemoryData(c.payload, c.payloadSize);
  if (!data) return Reply{protocol::kStatusInvalidParameter, {}};
  if (options_.slowWriteMs > 0 && data->address < registers::kFeatureEnd &&
      data->address + data->data.size() > registers::kFeatureBase) {
    SlowDown(c, from);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (data->address % 4 != 0)
    return Reply{protocol::kStatusBadAlignment, protocol::EncodeWriteAck(0)};
  std::uint16_t done = 0;
  for (std::size_t i = 0; i < data->data.size(); i += 4) {
    const std::uint8_t* b = data->data.data() + i;
    const std::uint32_t value = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                                (std::uint32_t{b[2]} << 8) | b[3];
    const std::uint32_t address = data->address + static_cast<std::uint32_t>(i);
    const std::uint16_t status = WriteRegister(address, value, from);
    if (status != protocol::kStatusSuccess) return Reply{status, protocol::EncodeWriteAck(done)};
    done = static_cast<std::uint16_t>(done + 4);
  }
  return Reply{protocol::kStatusSuccess, protocol::EncodeWriteAck(done)};
}

// Any host may ask: a resend changes nothing, and hosts ask from their stream socket.
std::optional<GevDevice::Reply> GevDevice::OnPacketResend(const protocol::GvcpCommand& c,
                                                          const Endpoint&) {
  const auto command = protocol::DecodePacketResend(c.payload, c.payloadSize,
                                                    (c.flags & protocol::kFlagExtendedId) != 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!command) return std::nullopt;
    ++statistics_.resendRequests;
  }
  Resend(*command);
  return std::nullopt;  // PACKETRESEND has no acknowledgement
}

std::optional<GevDevice::Reply> GevDevice::OnAction(const protocol::GvcpCommand& c,
                                                    const Endpoint&) {
  const auto command = protocol::DecodeAction(c.payload, c.payloadSize,
                                              (c.flags & protocol::kFlagScheduledAction) != 0);
  if (!command) return Reply{protocol::kStatusInvalidParameter, {}};
  std::lock_guard<std::mutex> lock(mutex_);
  const bool matches = command->deviceKey == actionDeviceKey_ &&
                       command->groupKey == registers_.Get(registers::kActionGroupKey) &&
                       (command->groupMask & registers_.Get(registers::kActionGroupMask)) != 0;
  if (!matches) return std::nullopt;  // an action for others is not answered
  ++statistics_.actionsFired;
  if (registers_.Get(registers::kTriggerSource) == registers::kTriggerSourceAction0) {
    FireTrigger();
  }
  return Reply{protocol::kStatusSuccess, {}};
}

}  // namespace kdgige::device

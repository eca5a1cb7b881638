/*
 * Plays the control side of a camera on a background thread. Serve takes one datagram at a time,
 * decodes it, reads or changes the register map and sends the acknowledgement back to the
 * command's sender. The test's thread meets it in the register map and the last action, both under
 * mutex_. The host enables events by writing the message channel registers, which SendEvent reads
 * to find its destination.
 */
#include "ScriptedGevDevice.h"

#include "protocol/Bootstrap.h"
#include "protocol/Discovery.h"
#include "protocol/GvcpEvents.h"
#include "protocol/GvcpHeader.h"

namespace kdgige::test {

using namespace protocol;

ScriptedGevDevice::ScriptedGevDevice(std::uint32_t address, std::string serial,
                                     std::map<std::uint32_t, std::uint32_t> registers)
    : address_(address), serial_(std::move(serial)), registers_(std::move(registers)) {
  // Both sockets are opened before the thread starts, since Serve uses socket_ at once.
  socket_.Open({address_, kGvcpPort});
  messages_.Open({address_, 0});
  thread_ = std::thread([this] { Serve(); });
}

ScriptedGevDevice::~ScriptedGevDevice() {
  stop_ = true;
  // Serve checks stop_ between receives that wait 50 ms, so the join does not hang on a quiet
  // socket.
  thread_.join();
}

std::optional<ActionCommand> ScriptedGevDevice::LastAction() {
  std::lock_guard lock(mutex_);
  return lastAction_;
}

std::uint32_t ScriptedGevDevice::Register(std::uint32_t address) {
  std::lock_guard lock(mutex_);
  // Indexing the map adds a missing register as 0, so even this read changes the map and needs the
  // lock.
  return registers_[address];
}

bool ScriptedGevDevice::SendEvent(std::uint16_t eventId, const std::vector<std::uint8_t>& data) {
  // Register takes the lock itself, so mutex_ must not be held here: a std::mutex is not
  // recursive.
  const std::uint32_t host = Register(bootstrap::kMessageDestination);
  const auto port = static_cast<std::uint16_t>(Register(bootstrap::kMessagePort));
  if (host == 0 || port == 0) return false;
  DeviceEvent event;
  event.eventId = eventId;
  event.timestamp = 42;
  event.data = data;
  const auto command =
      EncodeCommand(Message::kEventData, kFlagAckRequired, 1, EncodeEventData(event, false));
  return messages_.SendTo({host, port}, command.data(), command.size());
}

void ScriptedGevDevice::Serve() {
  std::uint8_t in[600];
  while (!stop_) {
    Endpoint from;
    const auto n = socket_.Receive(in, sizeof in, from, std::chrono::milliseconds(50));
    const auto command = n ? DecodeCommand(in, *n) : std::nullopt;
    if (!command) continue;
    std::vector<std::uint8_t> payload;
    std::lock_guard lock(mutex_);
    switch (command->message) {
      case Message::kDiscovery: {
        DeviceIdentity identity;
        identity.ip = address_;
        identity.manufacturer = "Scripted";
        identity.serial = serial_;
        payload = EncodeDiscoveryAck(identity);
        break;
      }
      case Message::kReadReg: {
        std::vector<std::uint32_t> values;
        for (const auto a : DecodeReadReg(command->payload, command->payloadSize)
                                .value_or(std::vector<std::uint32_t>{})) {
          values.push_back(registers_[a]);
        }
        payload = EncodeReadRegAck(values);
        break;
      }
      case Message::kWriteReg: {
        const auto writes = DecodeWriteReg(command->payload, command->payloadSize);
        // A malformed payload writes nothing and is acknowledged with a count of 0.
        for (const auto& w : writes.value_or(std::vector<RegisterWrite>{})) {
          registers_[w.address] = w.value;
        }
        payload = EncodeWriteAck(static_cast<std::uint16_t>(writes ? writes->size() : 0));
        break;
      }
      case Message::kReadMem: {
        const auto read = DecodeReadMem(command->payload, command->payloadSize);
        // A malformed READMEM gets no acknowledgement, just like a message the switch does not
        // handle.
        if (!read) continue;
        payload = EncodeMemoryData({read->address, std::vector<std::uint8_t>(read->count)});
        break;
      }
      case Message::kAction:
        lastAction_ = DecodeAction(command->payload, command->payloadSize,
                                   (command->flags & kFlagScheduledAction) != 0);
        break;
      default:
        continue;
    }
    const auto ack = EncodeAck(AckOf(command->message), 0, command->requestId, payload);
    socket_.SendTo(from, ack.data(), ack.size());
  }
}

}  // namespace kdgige::test

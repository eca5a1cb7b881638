/*
 * Turns register and memory access into request and acknowledgement exchanges with one device.
 * Read and Write widen a byte range to whole 32-bit words, the aligned helpers split it into
 * protocol-sized pieces, and each piece ends in Transact, which alone sends and receives. Transact
 * holds the mutex for a whole exchange, so one request is outstanding at a time and its ID tells
 * its answer from late ones. An access of several pieces takes the lock anew for each, so calls
 * from other threads can run in between. Open must succeed first, or Transact reports that the
 * channel is not initialized.
 */
#include "control/ControlChannel.h"

#include <algorithm>
#include <cstring>

#include "control/StatusErrors.h"
#include "protocol/GvcpMessages.h"
#include "protocol/GvcpStatus.h"

namespace kdgige {
namespace {

using namespace protocol;
using Clock = std::chrono::steady_clock;

// One past the last 32-bit address; kept in 64 bits so that a range ending exactly there can still
// be expressed.
constexpr std::uint64_t kAddressLimit = 1ull << 32;
// A device asking for more than this per PENDING_ACK is taken as broken.
constexpr std::chrono::milliseconds kLongestPending{10000};
// However busy the device shows itself, one command gives up after this long.
constexpr std::chrono::milliseconds kLongestCommand{15000};

}  // namespace

bool ControlChannel::Open(std::uint32_t local, Endpoint device) {
  std::lock_guard lock(mutex_);
  local_ = local;
  device_ = device;
  return socket_.Open({local, 0});
}

void ControlChannel::SetTiming(ChannelTiming timing) {
  // This is the lock Transact holds, so a change waits for the running exchange and applies from
  // the next one.
  std::lock_guard lock(mutex_);
  timing_ = timing;
}

ChannelTiming ControlChannel::Timing() {
  std::lock_guard lock(mutex_);
  return timing_;
}

GenTL::GC_ERROR ControlChannel::Transact(Message command, const std::vector<std::uint8_t>& payload,
                                         Reply& reply) {
  std::lock_guard lock(mutex_);
  if (!socket_.IsOpen()) return GenTL::GC_ERR_NOT_INITIALIZED;
  // The ID wraps from 65535 to 1, because 0 is not used for a request.
  if (++requestId_ == 0) requestId_ = 1;
  // Encoded once, so every retry carries the same ID and the answer to any copy completes the
  // exchange. Answers to the other copies then arrive with an outdated ID and are skipped by later
  // calls.
  const auto datagram = EncodeCommand(command, kFlagAckRequired, requestId_, payload);
  std::uint8_t in[kGvcpMaxDatagram + 64];
  const auto giveUp = Clock::now() + kLongestCommand;
  // With the default timing this means up to four sends, 200 ms apart, so a silent device costs
  // about 800 ms.
  for (int attempt = 0; attempt <= timing_.retries && Clock::now() < giveUp; ++attempt) {
    if (attempt > 0) ++retriesUsed_;
    if (!socket_.SendTo(device_, datagram.data(), datagram.size())) return GenTL::GC_ERR_IO;
    auto deadline = std::min(giveUp, Clock::now() + timing_.timeout);
    while (Clock::now() < deadline) {
      Endpoint from;
      // Adding 999 microseconds rounds the wait up: 0.4 ms left becomes 1 ms, where plain
      // truncation would give 0 and make the loop spin.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - Clock::now() + std::chrono::microseconds(999));
      const auto n = socket_.Receive(in, sizeof in, from, left);
      // Nothing arrived in time, so this attempt ends and the outer loop sends the next copy, if
      // one is left.
      if (!n) break;
      if (from.address != device_.address) continue;  // only the device answers for itself
      const auto ack = DecodeAck(in, *n);
      if (!ack) continue;
      if (ack->ackId != requestId_) {
        // A late answer to an earlier request, or to an earlier copy of one: the device works
        // through its queue in order and ours waits behind it. Sending ours again would only
        // lengthen that queue (a device answers every copy), so the wait starts over instead.
        deadline = std::min(giveUp, Clock::now() + timing_.timeout);
        continue;
      }
      if (ack->message == Message::kPendingAck) {
        const auto wait = DecodePendingAck(ack->payload, ack->payloadSize);
        ++pendingAcks_;
        // The device asked for more time, so the wait is extended without using up a retry. A
        // request for 3000 ms with a 200 ms timeout gives 3200 ms from now, though never beyond
        // giveUp; a payload that cannot be decoded counts as 0 ms.
        deadline = std::min(
            giveUp, Clock::now() +
                        std::min(kLongestPending, std::chrono::milliseconds(wait ? *wait : 0)) +
                        timing_.timeout);
        continue;
      }
      if (ack->message != AckOf(command)) continue;
      // An error status is a complete answer as well: it is translated and returned at once, not
      // retried.
      reply.status = ack->status;
      reply.payload.assign(ack->payload, ack->payload + ack->payloadSize);
      return ToGenTLError(ack->status);
    }
  }
  return GenTL::GC_ERR_TIMEOUT;
}

GenTL::GC_ERROR ControlChannel::ReadRegisters(const std::vector<std::uint32_t>& addresses,
                                              std::vector<std::uint32_t>& values) {
  if (addresses.empty() || addresses.size() > kMaxReadRegisters) {
    return GenTL::GC_ERR_INVALID_PARAMETER;
  }
  Reply reply;
  const GenTL::GC_ERROR error = Transact(Message::kReadReg, EncodeReadReg(addresses), reply);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  auto decoded = DecodeReadRegAck(reply.payload.data(), reply.payload.size());
  // The count must match the request, since callers pair values with addresses by position and
  // ReadRegister takes values[0] unchecked.
  if (!decoded || decoded->size() != addresses.size()) return GenTL::GC_ERR_IO;
  values = std::move(*decoded);
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR ControlChannel::ReadRegister(std::uint32_t address, std::uint32_t& value) {
  std::vector<std::uint32_t> values;
  const GenTL::GC_ERROR error = ReadRegisters({address}, values);
  // On failure the caller's value stays as it was.
  if (error == GenTL::GC_ERR_SUCCESS) value = values[0];
  return error;
}

GenTL::GC_ERROR ControlChannel::WriteRegister(std::uint32_t address, std::uint32_t value) {
  Reply reply;
  const GenTL::GC_ERROR error =
      Transact(Message::kWriteReg, EncodeWriteReg({{address, value}}), reply);
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  const auto done = DecodeWriteAck(reply.payload.data(), reply.payload.size());
  // The acknowledgement carries the number of registers written, which must be the one that was
  // sent.
  return done && *done == 1 ? GenTL::GC_ERR_SUCCESS : GenTL::GC_ERR_IO;
}

GenTL::GC_ERROR ControlChannel::ReadAligned(std::uint32_t address, std::uint8_t* data,
                                            std::size_t size) {
  // The caller guarantees that address and size are multiples of 4 and that the range ends within
  // 32 bits.
  if (size == 4) {  // one register: READREG, which every device has
    std::uint32_t value = 0;
    const GenTL::GC_ERROR error = ReadRegister(address, value);
    if (error != GenTL::GC_ERR_SUCCESS) return error;
    // The most significant byte goes first, as in device memory: 0x11223344 is stored as 11 22 33
    // 44, so the bytes match what a memory read would return.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return error;
  }
  for (std::size_t done = 0; done < size;) {
    // At 536 bytes a piece, 1200 bytes are read as 536, 536 and 128. If a later piece fails, the
    // earlier ones are already in data.
    const auto count = static_cast<std::uint16_t>(std::min(size - done, kMaxMemoryBytes));
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    Reply reply;
    const GenTL::GC_ERROR error = Transact(Message::kReadMem, EncodeReadMem({at, count}), reply);
    if (error != GenTL::GC_ERR_SUCCESS) return error;
    const auto memory = DecodeMemoryData(reply.payload.data(), reply.payload.size());
    // The reply repeats the address; checking it together with the length keeps the copy below
    // within the piece that was asked for.
    if (!memory || memory->address != at || memory->data.size() != count) return GenTL::GC_ERR_IO;
    std::memcpy(data + done, memory->data.data(), count);
    done += count;
  }
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR ControlChannel::WriteAligned(std::uint32_t address, const std::uint8_t* data,
                                             std::size_t size) {
  if (size == 4) {
    std::uint32_t value = 0;
    // The reverse of ReadAligned's split: the first byte becomes the highest of the register
    // value.
    for (int i = 0; i < 4; ++i) value = (value << 8) | data[i];
    return WriteRegister(address, value);
  }
  for (std::size_t done = 0; done < size;) {
    const std::size_t count = std::min(size - done, kMaxMemoryBytes);
    const std::uint32_t at = address + static_cast<std::uint32_t>(done);
    MemoryData memory{at, std::vector<std::uint8_t>(data + done, data + done + count)};
    Reply reply;
    const GenTL::GC_ERROR error = Transact(Message::kWriteMem, EncodeMemoryData(memory), reply);
    if (error != GenTL::GC_ERR_SUCCESS) return error;
    const auto written = DecodeWriteAck(reply.payload.data(), reply.payload.size());
    // Pieces before a failure stay written on the device; nothing is rolled back.
    if (!written || *written != count) return GenTL::GC_ERR_IO;
    done += count;
  }
  return GenTL::GC_ERR_SUCCESS;
}

GenTL::GC_ERROR ControlChannel::Read(std::uint64_t address, void* data, std::size_t size) {
  if (size == 0) return GenTL::GC_ERR_SUCCESS;
  // Subtracting from the limit avoids the overflow that address + size could have with a very
  // large size.
  if (address >= kAddressLimit || size > kAddressLimit - address) {
    return GenTL::GC_ERR_INVALID_ADDRESS;
  }
  // Rounds the start down and the end up to words: address 0x1002 with size 3 gives 0x1000 to
  // 0x1008, so 8 bytes are read and 3 are copied from offset 2.
  const std::uint64_t first = address & ~3ull;
  const std::uint64_t end = (address + size + 3) & ~3ull;
  if (first == address && end == address + size) {
    return ReadAligned(static_cast<std::uint32_t>(address), static_cast<std::uint8_t*>(data), size);
  }
  std::vector<std::uint8_t> words(end - first);
  const GenTL::GC_ERROR error =
      ReadAligned(static_cast<std::uint32_t>(first), words.data(), words.size());
  if (error == GenTL::GC_ERR_SUCCESS) std::memcpy(data, words.data() + (address - first), size);
  return error;
}

GenTL::GC_ERROR ControlChannel::Write(std::uint64_t address, const void* data, std::size_t size) {
  if (size == 0) return GenTL::GC_ERR_SUCCESS;
  if (address >= kAddressLimit || size > kAddressLimit - address) {
    return GenTL::GC_ERR_INVALID_ADDRESS;
  }
  const std::uint64_t first = address & ~3ull;
  const std::uint64_t end = (address + size + 3) & ~3ull;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (first == address && end == address + size) {
    return WriteAligned(static_cast<std::uint32_t>(address), bytes, size);
  }
  // The words around an unaligned write keep their other bytes.
  std::vector<std::uint8_t> words(end - first);
  // The whole span is read first, so a failed read returns before anything has been written to the
  // device.
  GenTL::GC_ERROR error =
      ReadAligned(static_cast<std::uint32_t>(first), words.data(), words.size());
  if (error != GenTL::GC_ERR_SUCCESS) return error;
  std::memcpy(words.data() + (address - first), bytes, size);
  return WriteAligned(static_cast<std::uint32_t>(first), words.data(), words.size());
}

}  // namespace kdgige

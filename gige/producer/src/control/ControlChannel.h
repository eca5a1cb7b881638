// The GVCP control channel to one device: a socket on the interface the device was found on,
// request IDs, retries within a timeout, PENDING_ACK honoured, and register and memory access
// split to the protocol's sizes. Thread-safe: the heartbeat shares it with the host's calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include <GenTL/GenTL.h>
#include "net/UdpSocket.h"
#include "protocol/GvcpHeader.h"

namespace kdgige {

struct ChannelTiming {
  std::chrono::milliseconds timeout{200};  // per attempt
  int retries = 3;                         // attempts after the first
};

class ControlChannel {
 public:
  // Binds to the interface address (`local`) and talks to `device` only.
  bool Open(std::uint32_t local, Endpoint device);

  GenTL::GC_ERROR ReadRegister(std::uint32_t address, std::uint32_t& value);
  GenTL::GC_ERROR WriteRegister(std::uint32_t address, std::uint32_t value);
  GenTL::GC_ERROR ReadRegisters(const std::vector<std::uint32_t>& addresses,
                                std::vector<std::uint32_t>& values);
  // Any address and size: aligned words, READMEM pieces of at most 536 bytes.
  GenTL::GC_ERROR Read(std::uint64_t address, void* data, std::size_t size);
  GenTL::GC_ERROR Write(std::uint64_t address, const void* data, std::size_t size);

  void SetTiming(ChannelTiming timing);
  ChannelTiming Timing();
  std::uint32_t LocalAddress() const { return local_; }
  Endpoint Device() const { return device_; }
  // Counters for the device module's features.
  std::uint64_t Retries() const { return retriesUsed_; }
  std::uint64_t PendingAcks() const { return pendingAcks_; }

 private:
  struct Reply {
    std::uint16_t status = 0;
    std::vector<std::uint8_t> payload;
  };
  GenTL::GC_ERROR Transact(protocol::Message command, const std::vector<std::uint8_t>& payload,
                           Reply& reply);
  GenTL::GC_ERROR ReadAligned(std::uint32_t address, std::uint8_t* data, std::size_t size);
  GenTL::GC_ERROR WriteAligned(std::uint32_t address, const std::uint8_t* data, std::size_t size);

  std::mutex mutex_;
  UdpSocket socket_;
  std::uint32_t local_ = 0;
  Endpoint device_;
  std::uint16_t requestId_ = 0;
  ChannelTiming timing_;
  std::uint64_t retriesUsed_ = 0;
  std::uint64_t pendingAcks_ = 0;
};

}  // namespace kdgige

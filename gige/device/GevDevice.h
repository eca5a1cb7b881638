// Our GigE Vision device: a control channel (GVCP) on address:port, a stream channel (GVSP)
// sending a known pattern to where the controlling host points it, and the faults a run asks
// for. Start binds and starts its two threads; Stop (or the destructor) ends and joins them.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeviceOptions.h"
#include "GvspSender.h"
#include "PacketFaults.h"
#include "RegisterMap.h"
#include "UdpSocket.h"
#include "protocol/Discovery.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"

namespace kdgige::device {

struct DeviceStatistics {
  std::uint64_t framesSent = 0;
  std::uint64_t packetsSent = 0;  // first sends, faults applied
  std::uint64_t resendRequests = 0;
  std::uint64_t packetsResent = 0;
  std::uint64_t packetsUnavailable = 0;
  std::uint64_t heartbeatExpiries = 0;
  std::uint64_t actionsFired = 0;
  std::uint64_t commands = 0;    // GVCP commands decoded
  std::uint64_t eventsSent = 0;  // first sends; retries not counted
  std::uint64_t eventsAcknowledged = 0;
  std::uint64_t eventsUnacknowledged = 0;  // given up after the retries
};

class GevDevice {
 public:
  explicit GevDevice(DeviceOptions options);
  ~GevDevice();
  GevDevice(const GevDevice&) = delete;
  GevDevice& operator=(const GevDevice&) = delete;

  // False with `error` set when an address does not parse or a socket does not bind.
  bool Start(std::string& error);
  void Stop();

  Endpoint Control() const;
  DeviceStatistics Statistics() const;
  // A register as the device holds it now (0 outside its address space).
  std::uint32_t Register(std::uint32_t address) const;
  std::optional<Endpoint> Controller() const;
  // Turns the silent control fault on or off while running (a camera whose link goes down).
  void SetControlSilent(bool silent) { silentControl_ = silent; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Reply {
    std::uint16_t status = 0;
    protocol::Payload payload;
  };
  using Handler = std::optional<Reply> (GevDevice::*)(const protocol::GvcpCommand&,
                                                      const Endpoint&);
  using WriteHandler = std::uint16_t (GevDevice::*)(std::uint32_t address, std::uint32_t value,
                                                    const Endpoint& from);
  struct WritableRegister {
    std::uint32_t first;
    std::uint32_t last;  // inclusive, for a range of words
    WriteHandler apply;
  };
  static const WritableRegister kWritable[];

  void InitializeRegisters();
  protocol::DeviceIdentity Identity() const;

  // The control channel (GvcpServer.cpp).
  void ControlLoop();
  void HandleDatagram(const std::uint8_t* data, std::size_t size, const Endpoint& from,
                      bool broadcast);
  bool Allowed(const Endpoint& from, bool write) const;
  void ExpireHeartbeat(Clock::time_point now);
  void ReleaseControl();
  void Acknowledge(const protocol::GvcpCommand& command, const Reply& reply, const Endpoint& to);
  // Slow writes: PENDING_ACK first when the host enabled it, then the wait.
  void SlowDown(const protocol::GvcpCommand& command, const Endpoint& to);
  bool WaitUnlessStopping(std::unique_lock<std::mutex>& lock, unsigned ms);
  std::optional<Reply> OnDiscovery(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnReadReg(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnWriteReg(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnReadMem(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnWriteMem(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnPacketResend(const protocol::GvcpCommand&, const Endpoint&);
  std::optional<Reply> OnAction(const protocol::GvcpCommand&, const Endpoint&);

  // Register writes (RegisterWrites.cpp): one status per word, under mutex_; the privilege
  // checked first.
  std::uint16_t WriteRegister(std::uint32_t address, std::uint32_t value, const Endpoint& from);
  std::uint16_t WriteStored(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WritePrivilege(std::uint32_t address, std::uint32_t value, const Endpoint& from);
  std::uint16_t WriteHeartbeat(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteTimestampControl(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteGvcpConfiguration(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WritePort(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WritePacketSize(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteActionDeviceKey(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteGeometry(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteChoice(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteAcquisition(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteComponent(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::uint16_t WriteTriggerSoftware(std::uint32_t address, std::uint32_t value, const Endpoint&);
  std::size_t ImageSize() const;
  // The frames the registers ask for now, without their pattern.
  std::shared_ptr<FrameLayout> DescribeLayout() const;
  void UpdatePayloadSize();
  void FireTrigger();
  void SendTestPacket(std::uint32_t packetSize, bool dontFragment);
  std::uint64_t Timestamp(Clock::time_point at) const;

  // The message channel (MessageChannel.cpp), under mutex_.
  void QueueEvent(const SentBlock& block);
  void RetryEvents(Clock::time_point now);
  void OnMessageAck(const std::uint8_t* data, std::size_t size);

  // The stream channel (StreamLoop.cpp).
  void StreamLoop();
  std::optional<Endpoint> StreamDestination() const;
  // SCPD in time: timestamp ticks at the tick frequency of the bootstrap registers.
  std::chrono::nanoseconds PacketDelay() const;
  std::uint64_t TakeBlockId();
  static void FillChunks(SentBlock& block);
  void Resend(const protocol::PacketResendCommand& command);

  const DeviceOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  RegisterMap registers_;
  std::uint32_t address_ = 0;
  std::uint32_t broadcast_ = 0;  // 0: none
  Clock::time_point timestampZero_;

  // Control privilege and heartbeat.
  std::optional<Endpoint> controller_;
  Clock::time_point lastHeard_;
  std::uint32_t actionDeviceKey_ = 0;

  // Acquisition.
  bool stopping_ = false;
  std::atomic<bool> halting_{false};  // stopping_, for a paced send that must not wait it out
  bool acquiring_ = false;
  unsigned pendingTriggers_ = 0;
  Clock::time_point nextFrame_;
  std::uint64_t nextBlock_ = 1;
  std::shared_ptr<const FrameLayout> layout_;
  std::array<bool, 2> componentEnabled_{true, false};  // Intensity, Range
  static constexpr std::size_t kKeptBlocks = 64;
  std::array<SentBlock, kKeptBlocks> sent_{};  // by block ID modulo kKeptBlocks
  DeviceStatistics statistics_;

  // Events waiting for their acknowledgement.
  struct PendingEvent {
    std::uint16_t requestId;
    std::vector<std::uint8_t> datagram;
    Clock::time_point sentAt;
    std::uint32_t retriesLeft;
  };
  static constexpr std::size_t kMaxPendingEvents = 16;
  std::vector<PendingEvent> pendingEvents_;
  std::uint16_t eventRequestId_ = 0;

  UdpSocket control_;
  std::vector<UdpSocket> broadcastSockets_;  // discovery only
  UdpSocket stream_;
  UdpSocket message_;
  std::unique_ptr<GvspSender> frameSender_;   // the stream thread's
  std::unique_ptr<GvspSender> resendSender_;  // the control thread's
  PacketFaults faults_;
  std::atomic<bool> silentControl_;
  std::thread controlThread_;
  std::thread streamThread_;
};

}  // namespace kdgige::device

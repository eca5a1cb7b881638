// The stream channel's receiving end: a UDP socket on the device's interface, its receive
// buffer sized for frames, and one thread that hands the device's datagrams to the frame
// assembler, from a packet ring where the process may open one (CAP_NET_RAW), otherwise in
// batches (recvmmsg) from the socket. Stop() wakes and joins it. A receive call that fails for
// good is reported once (until it works again) and retried each poll period, never in a spin.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "net/UdpSocket.h"
#include "stream/FrameAssembler.h"
#include "stream/PacketRing.h"

namespace kdgige {

class Receiver {
 public:
  ~Receiver();
  // Binds the socket; `local` is the interface address. False when it cannot.
  bool Open(std::uint32_t local);
  // Asks for `bytes` of socket buffer; the granted size, read back.
  std::size_t SizeBuffer(std::size_t bytes);
  Endpoint Local() const { return socket_.Local(); }
  // Before Start: whether a datagram of exactly `size` bytes (the device's test packet) comes
  // from `device` within `timeout`; anything else that comes is dropped.
  bool AwaitDatagram(std::uint32_t device, std::size_t size, std::chrono::milliseconds timeout);

  // What failed, in words ("recvmmsg: ..."), called on the receiving thread.
  using FailureReport = std::function<void(const std::string& what)>;

  // `resend`: the device takes PACKETRESEND requests (to its control port) for gaps.
  void Start(FrameSink& sink, std::uint32_t device, std::size_t packetSize, bool resend,
             FailureReport failed);
  void Stop();
  bool Running() const { return thread_.joinable(); }
  StreamCounters Counters();
  // Whether the running stream takes its packets from a packet ring.
  bool RingInUse() const { return ringInUse_; }

 private:
  void Run(FrameSink* sink, std::uint32_t device, std::size_t packetSize, bool resend,
           const FailureReport& failed);
  void Receive(FrameSink* sink, std::uint32_t device, std::size_t packetSize, bool resend,
               const FailureReport& failed);

  // Where the process may open one, the packet ring takes every datagram the link carries
  // whole; the socket then keeps only those larger than the link (reassembled fragments).
  bool OpenRing(PacketRing& ring, std::uint32_t device, std::size_t packetSize);
  bool KeepLargeOnSocket(int mtu);
  void TakeAllOnSocket();

  UdpSocket socket_;
  std::size_t ringBytes_ = 0;
  int wake_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> ringInUse_{false};
  std::thread thread_;
  std::mutex countersMutex_;
  StreamCounters counters_;  // a copy the thread refreshes, for readers on other threads
};

}  // namespace kdgige

// The device's message channel: a socket on the device's interface that the device sends
// EVENT_CMD and EVENTDATA_CMD to, and one thread that acknowledges each and hands every event
// on as one record (the EVENTDATA layout: 16-byte header, then the event's data).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "net/UdpSocket.h"

namespace kdgige {

class MessageChannel {
 public:
  using Sink = std::function<void(std::vector<std::uint8_t> record)>;
  ~MessageChannel() { Stop(); }
  // Binds to `local`; events only from `device` are taken.
  bool Open(std::uint32_t local, std::uint32_t device, Sink sink);
  std::uint16_t Port() const { return socket_.Local().port; }
  void Stop();

 private:
  void Run();

  UdpSocket socket_;
  std::uint32_t device_ = 0;
  Sink sink_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kdgige

// A UDP socket bound to one local IPv4 address, so that what it sends leaves through that
// interface and what it receives came to that address. Waits only with a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kdgige {

struct Endpoint {
  std::uint32_t address = 0;  // host order
  std::uint16_t port = 0;
  bool operator==(const Endpoint& o) const { return address == o.address && port == o.port; }
};

class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;

  // Binds to `local` (port 0: any); false with errno set on failure.
  bool Open(Endpoint local, bool broadcast = false);
  bool SendTo(const Endpoint& to, const void* data, std::size_t size) const;
  // Out through interface `ifindex` whatever the routing table says (limited broadcast).
  bool SendThrough(unsigned ifindex, const Endpoint& to, const void* data, std::size_t size) const;
  // One datagram within `timeout`; its size, or nothing on timeout or error.
  std::optional<std::size_t> Receive(void* data, std::size_t capacity, Endpoint& from,
                                     std::chrono::milliseconds timeout) const;
  Endpoint Local() const;
  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace kdgige

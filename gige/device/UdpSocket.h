// A bound IPv4 UDP socket that closes itself; addresses and ports in host order.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kdgige::device {

struct Endpoint {
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool operator==(const Endpoint& o) const { return address == o.address && port == o.port; }
  sockaddr_in Sockaddr() const;
  static Endpoint From(const sockaddr_in& a);
};

// "1.2.3.4" in host order; nullopt when it is not a dotted quad.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);

class UdpSocket {
 public:
  UdpSocket() = default;
  UdpSocket(UdpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  // Binds to address:port (port 0: any); `shared` lets several sockets bind the same pair
  // (every device on one broadcast address). Empty `error` on success.
  static UdpSocket Bind(Endpoint local, bool shared, std::string& error);

  bool Valid() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  Endpoint Local() const;
  // Waits up to timeoutMs for a datagram; its size, 0 on timeout, -1 on error.
  long Receive(std::uint8_t* data, std::size_t capacity, Endpoint& from, int timeoutMs) const;
  bool SendTo(const std::uint8_t* data, std::size_t size, Endpoint to) const;
  // Room for whole frames in flight; the kernel may grant less.
  void GrowSendBuffer() const;
  // Whether datagrams go out with don't-fragment set (and fail above the path MTU).
  void SetDontFragment(bool on) const;

 private:
  explicit UdpSocket(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kdgige::device

/*
 * Wraps the POSIX datagram calls so that the rest of the code sees only host-order Endpoint
 * values, converted to and from sockaddr_in at the edge of each call. Bind builds the socket and
 * hands it out by move; from then on exactly one object holds the descriptor, with -1 meaning
 * none. Receive waits with poll and then reads without blocking.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kdgige::device {

sockaddr_in Endpoint::Sockaddr() const {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

Endpoint Endpoint::From(const sockaddr_in& a) {
  return {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
}

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return std::nullopt;
  return ntohl(a.s_addr);
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first, or it would leak; the source is then set to -1
    // so that its destructor does not close the one taken over.
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) close(fd_);
}

UdpSocket UdpSocket::Bind(Endpoint local, bool shared, std::string& error) {
  error.clear();
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return {};
  }
  UdpSocket s(fd);
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  // Address reuse has to be set before bind, which is where the kernel checks it.
  if (shared) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in a = local.Sockaddr();
  if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    error = std::string("bind: ") + std::strerror(errno);
    return {};
  }
  return s;
}

Endpoint UdpSocket::Local() const {
  sockaddr_in a{};
  socklen_t n = sizeof a;
  // After a bind to port 0 this is how the port the kernel chose becomes known.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
  return Endpoint::From(a);
}

long UdpSocket::Receive(std::uint8_t* data, std::size_t capacity, Endpoint& from,
                        int timeoutMs) const {
  pollfd p{fd_, POLLIN, 0};
  const int ready = poll(&p, 1, timeoutMs);
  // A signal that interrupts the wait counts as a timeout, so the caller simply polls again.
  if (ready <= 0) return ready < 0 && errno != EINTR ? -1 : 0;
  sockaddr_in a{};
  socklen_t n = sizeof a;
  // A datagram announced by poll can still be gone by now, for example after a failed checksum;
  // MSG_DONTWAIT turns that into EAGAIN and a result of 0 instead of a block beyond timeoutMs.
  const ssize_t got =
      recvfrom(fd_, data, capacity, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &n);
  if (got < 0) return errno == EAGAIN || errno == EINTR ? 0 : -1;
  from = Endpoint::From(a);
  return got;
}

bool UdpSocket::SendTo(const std::uint8_t* data, std::size_t size, Endpoint to) const {
  const sockaddr_in a = to.Sockaddr();
  return sendto(fd_, data, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
         static_cast<ssize_t>(size);
}

void UdpSocket::GrowSendBuffer() const {
  // 8 << 20 is 8388608 bytes, 8 MiB.
  const int bytes = 8 << 20;
  setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void UdpSocket::SetDontFragment(bool on) const {
  const int mode = on ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT;
  setsockopt(fd_, IPPROTO_IP, IP_MTU_DISCOVER, &mode, sizeof mode);
}

}  // namespace kdgige::device

#include "stream/Receiver.h"

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"

namespace kdgige {
namespace {

constexpr std::size_t kBatch = 64;
constexpr int kPollMs = 10;
// The ring's drop count costs a system call: read this often, not at every wake-up.
constexpr std::chrono::milliseconds kRingStatisticsPeriod{10};

// Errors that end no receive: a signal, or nothing queued after all.
bool Transient(int error) {
  return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// One receive call's health: a failure is reported when the call goes from working to failing,
// not at every attempt, and the thread then waits a poll period before it tries again.
class CallHealth {
 public:
  CallHealth(const char* call, const Receiver::FailureReport& report)
      : call_(call), report_(report) {}
  // After the call returned `result` (negative: failed with `error`); false when it failed.
  bool Check(int result, int error) {
    if (result >= 0 || Transient(error)) {
      failing_ = false;
      return true;
    }
    if (!failing_ && report_) report_(call_ + ": " + std::generic_category().message(error));
    failing_ = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    return false;
  }

 private:
  std::string call_;
  const Receiver::FailureReport& report_;
  bool failing_ = false;
};

// A descriptor poll flags as broken (POLLERR, POLLNVAL): its pending error, as errno would be.
int PendingError(const pollfd& wait) {
  if (wait.revents & POLLNVAL) return EBADF;
  if ((wait.revents & POLLERR) == 0) return 0;
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(wait.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

// The kernel's count of the socket's drops so far, filter refusals included.
std::uint32_t SocketDropsNow(int fd) {
  std::uint32_t info[SK_MEMINFO_VARS] = {};
  socklen_t length = sizeof info;
  if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &length) != 0) return 0;
  return info[SK_MEMINFO_DROPS];
}

// The kernel's drops over the paths a run takes, each path's own count from when it began to
// count: with the ring, the socket's count includes every datagram its filter refused.
class DropCount {
 public:
  // `earlier`: the count of the stream's runs before; `socketNow`: the socket's count now.
  DropCount(std::uint64_t earlier, std::uint32_t socketNow)
      : carried_(earlier), socket_(socketNow), socketBase_(socketNow) {}
  void SocketTotal(std::uint32_t total) { socket_ = total; }
  void RingTotal(std::uint64_t total) { ring_ = total; }
  void Switch(bool toRing, std::uint32_t socketNow, std::uint64_t ringNow) {
    carried_ = Total();
    onRing_ = toRing;
    socket_ = socketBase_ = socketNow;
    ring_ = ringBase_ = ringNow;
  }
  std::uint64_t Total() const {
    return carried_ + (onRing_ ? ring_ - ringBase_ : std::uint32_t(socket_ - socketBase_));
  }

 private:
  bool onRing_ = false;
  std::uint64_t carried_, ring_ = 0, ringBase_ = 0;
  std::uint32_t socket_, socketBase_;
};

}  // namespace

Receiver::~Receiver() {
  Stop();
  if (wake_ >= 0) ::close(wake_);
}

bool Receiver::Open(std::uint32_t local) {
  if (!socket_.Open({local, 0})) return false;
  const int on = 1;
  setsockopt(socket_.Fd(), SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
  if (wake_ < 0) wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return wake_ >= 0;
}

std::size_t Receiver::SizeBuffer(std::size_t bytes) {
  const int asked = bytes > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(bytes);
  setsockopt(socket_.Fd(), SOL_SOCKET, SO_RCVBUF, &asked, sizeof asked);
  int granted = 0;
  socklen_t length = sizeof granted;
  getsockopt(socket_.Fd(), SOL_SOCKET, SO_RCVBUF, &granted, &length);
  ringBytes_ = bytes;
  // The kernel reports twice what it counts against the limit (its bookkeeping share).
  return static_cast<std::size_t>(granted) / 2;
}

bool Receiver::AwaitDatagram(std::uint32_t device, std::size_t size,
                             std::chrono::milliseconds timeout) {
  std::vector<std::uint8_t> datagram(size + 1);  // one more: a longer one is not it
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (auto now = std::chrono::steady_clock::now(); now < deadline;
       now = std::chrono::steady_clock::now()) {
    Endpoint from;
    const auto got =
        socket_.Receive(datagram.data(), datagram.size(), from,
                        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) +
                            std::chrono::milliseconds(1));
    if (!got) return false;
    if (from.address == device && *got == size) return true;
  }
  return false;
}

bool Receiver::OpenRing(PacketRing& ring, std::uint32_t device, std::size_t packetSize) {
  // The ring wherever the process may open one; KDGEV_PACKET_RING=0 keeps to the socket.
  const char* choice = std::getenv("KDGEV_PACKET_RING");
  if (choice != nullptr && std::strcmp(choice, "0") == 0) return false;
  const Endpoint local = socket_.Local();
  if (!ring.Open(local.address, local.port, device, ringBytes_)) return false;
  // Packets larger than the link come as fragments, reassembled only for the socket: the
  // frame would arrive by two paths out of order.
  if (packetSize + protocol::kIpUdpHeaderSize > static_cast<std::size_t>(ring.Mtu())) {
    ring.Close();
    return false;
  }
  return true;
}

bool Receiver::KeepLargeOnSocket(int mtu) {
  // Only datagrams longer than the link carries whole: the ring has the rest.
  const std::uint32_t whole = mtu > 20 ? static_cast<std::uint32_t>(mtu - 20) : 0;
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_LEN, 0),
      BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, whole, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFF),
      BPF_STMT(BPF_RET | BPF_K, 0),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  return setsockopt(socket_.Fd(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

void Receiver::TakeAllOnSocket() {
  const int none = 0;
  setsockopt(socket_.Fd(), SOL_SOCKET, SO_DETACH_FILTER, &none, sizeof none);
}

void Receiver::Start(FrameSink& sink, std::uint32_t device, std::size_t packetSize, bool resend,
                     FailureReport failed) {
  Stop();
  stop_ = false;
  std::uint64_t drain = 0;
  if (read(wake_, &drain, sizeof drain) < 0) drain = 0;
  thread_ = std::thread([this, &sink, device, packetSize, resend, failed = std::move(failed)] {
    Run(&sink, device, packetSize, resend, failed);
  });
}

void Receiver::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  const std::uint64_t one = 1;
  if (write(wake_, &one, sizeof one) < 0) stop_ = true;
  thread_.join();
}

StreamCounters Receiver::Counters() {
  std::lock_guard lock(countersMutex_);
  return counters_;
}

void Receiver::Run(FrameSink* sink, std::uint32_t device, std::size_t packetSize, bool resend,
                   const FailureReport& failed) {
  // Out of memory: the stream delivers nothing more rather than end the host's process, and
  // says so if it still can.
  std::string what = "stopped receiving";
  try {
    Receive(sink, device, packetSize, resend, failed);
    return;
  } catch (const std::exception& e) {
    try {
      what += std::string(": ") + e.what();
    } catch (...) {
    }
  } catch (...) {
  }
  try {
    if (failed) failed(what);
  } catch (...) {
  }
}

void Receiver::Receive(FrameSink* sink, std::uint32_t device, std::size_t packetSize, bool resend,
                       const FailureReport& failed) {
  FrameAssembler assembler(*sink, packetSize);
  UdpSocket requests;  // PACKETRESEND needs no answer: a socket of its own, never read
  std::uint16_t requestId = 0;
  if (resend && requests.Open({socket_.Local().address, 0})) {
    assembler.SetResend(
        [&](std::uint64_t block, std::uint32_t first, std::uint32_t last, bool extended) {
          if (++requestId == 0) requestId = 1;
          const auto command = protocol::EncodeCommand(
              protocol::Message::kPacketResend, extended ? protocol::kFlagExtendedId : 0, requestId,
              protocol::EncodePacketResend({0, block, first, last, extended}));
          requests.SendTo({device, protocol::kGvcpPort}, command.data(), command.size());
        });
  }
  {
    std::lock_guard lock(countersMutex_);
    assembler.Counters() = counters_;  // counters run on across restarts of the stream
  }
  // A datagram longer than the packet size is refused anyway: MSG_TRUNC tells it.
  const std::size_t slot = packetSize + 64;
  std::vector<std::uint8_t> storage(kBatch * slot);
  std::array<mmsghdr, kBatch> messages{};
  std::array<iovec, kBatch> vectors{};
  std::array<sockaddr_in, kBatch> senders{};
  std::array<std::array<char, CMSG_SPACE(sizeof(std::uint32_t))>, kBatch> controls{};
  DropCount drops(assembler.Counters().socketDrops, SocketDropsNow(socket_.Fd()));
  auto nextRingStatistics = FrameAssembler::Clock::now();
  const std::uint32_t deviceAddress = htonl(device);
  // With a ring the run learns first whether the path carries the device's packets whole: the
  // socket takes every datagram meanwhile, while the ring only watches, until it sees one of
  // the full packet size unfragmented (the ring's path from then on) or a fragment (the
  // socket's, as when the packet size is above the link's MTU). A path that begins to
  // fragment later is left for the socket too.
  enum class Path { kSocket, kLearning, kRing } path = Path::kSocket;
  bool feedRing = false;  // the ring's datagrams go to the assembler: its path was taken
  PacketRing ring;
  const bool ringed = OpenRing(ring, device, packetSize);
  if (ringed) path = Path::kLearning;
  const auto leaveRing = [&] {
    if (path == Path::kRing) {
      TakeAllOnSocket();
      drops.Switch(false, SocketDropsNow(socket_.Fd()), ring.Drops());
    }
    ring.Shut();  // what it holds still drains
    path = Path::kSocket;
    ringInUse_ = false;
  };
  pollfd waits[3] = {{socket_.Fd(), POLLIN, 0}, {wake_, POLLIN, 0}, {ring.Fd(), POLLIN, 0}};
  CallHealth polling("poll", failed), socketHealth("the stream socket", failed),
      ringHealth("the packet ring", failed), receiving("recvmmsg", failed);
  while (!stop_.load(std::memory_order_relaxed)) {
    const int ready = poll(waits, ringed ? 3 : 2, kPollMs);
    if (!polling.Check(ready, errno)) continue;
    const int socketError = ready > 0 ? PendingError(waits[0]) : 0;
    const int ringError = ready > 0 && ringed ? PendingError(waits[2]) : 0;
    if (!socketHealth.Check(socketError ? -1 : 0, socketError) ||
        !ringHealth.Check(ringError ? -1 : 0, ringError)) {
      continue;
    }
    const auto now = FrameAssembler::Clock::now();
    if (ringed && ready > 0) {
      bool whole = false, fragmented = false;
      ring.Drain(
          [&](const std::uint8_t* payload, std::size_t size) {
            if (feedRing) {
              assembler.OnPacket(payload, size, now);
            } else if (size == packetSize) {
              whole = true;
            }
          },
          [&] { fragmented = true; }, [&] { ++assembler.Counters().packetsMalformed; });
      if (fragmented && path != Path::kSocket) {
        leaveRing();
      } else if (whole && path == Path::kLearning) {
        if (KeepLargeOnSocket(ring.Mtu())) {
          drops.Switch(true, 0, ring.Drops());
          path = Path::kRing;
          feedRing = true;
          ringInUse_ = true;
        } else {
          leaveRing();
        }
      }
    }
    if (ready > 0 && (waits[0].revents & POLLIN)) {
      for (std::size_t i = 0; i < kBatch; ++i) {
        vectors[i] = {storage.data() + i * slot, slot};
        messages[i].msg_hdr = {};
        messages[i].msg_hdr.msg_name = &senders[i];
        messages[i].msg_hdr.msg_namelen = sizeof senders[i];
        messages[i].msg_hdr.msg_iov = &vectors[i];
        messages[i].msg_hdr.msg_iovlen = 1;
        messages[i].msg_hdr.msg_control = controls[i].data();
        messages[i].msg_hdr.msg_controllen = controls[i].size();
      }
      const int n = recvmmsg(socket_.Fd(), messages.data(), kBatch, MSG_DONTWAIT, nullptr);
      receiving.Check(n, errno);
      for (int i = 0; i < n; ++i) {
        const msghdr& m = messages[i].msg_hdr;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr;
             c = CMSG_NXTHDR(const_cast<msghdr*>(&m), c)) {
          if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
            std::uint32_t total = 0;
            std::memcpy(&total, CMSG_DATA(c), sizeof total);
            drops.SocketTotal(total);
          }
        }
        if (senders[i].sin_addr.s_addr != deviceAddress) {
          ++assembler.Counters().packetsForeign;
          continue;
        }
        if (m.msg_flags & MSG_TRUNC) {
          ++assembler.Counters().packetsWrongSize;
          continue;
        }
        assembler.OnPacket(storage.data() + i * slot, messages[i].msg_len, now);
      }
    }
    assembler.OnIdle(FrameAssembler::Clock::now());
    if (path == Path::kRing && now >= nextRingStatistics) {
      drops.RingTotal(ring.Drops());
      nextRingStatistics = now + kRingStatisticsPeriod;
    }
    std::lock_guard lock(countersMutex_);
    assembler.Counters().socketDrops = drops.Total();
    counters_ = assembler.Counters();
  }
  if (path == Path::kRing) {
    drops.RingTotal(ring.Drops());
    TakeAllOnSocket();
  }
  assembler.Counters().socketDrops = drops.Total();
  ring.Close();
  ringInUse_ = false;
  assembler.Abandon();
  std::lock_guard lock(countersMutex_);
  counters_ = assembler.Counters();
}

}  // namespace kdgige

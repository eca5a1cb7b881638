// A host of our GigE Vision device for its tests and benchmarks: a network namespace of the
// caller's own, a raw GVCP client and a raw GVSP receiver built on the protocol code.
#pragma once

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GevDevice.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"
#include "protocol/Gvsp.h"

namespace kdgev_test {

using namespace kdgige::device;
namespace proto = kdgige::protocol;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kHost = 0x7F000001;    // 127.0.0.1
constexpr std::uint32_t kDevice = 0x7F000002;  // 127.0.0.2

// Moves the calling thread (and the threads it starts later) into a fresh network namespace
// with loopback up; the reason when it cannot.
inline std::string EnterOwnNetworkNamespace() {
  if (unshare(CLONE_NEWNET) != 0) return std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) close(fd);
  return up ? std::string() : std::string("cannot bring loopback up: ") + strerror(errno);
}

inline DeviceOptions TestOptions() {
  DeviceOptions o;
  o.address = "127.0.0.2";
  o.width = 64;
  o.height = 48;
  o.frameRate = 200;
  return o;
}

struct Answer {
  std::uint16_t status = 0;
  proto::Message message{};
  Bytes payload;
};

// One host application: its own socket, its own request IDs.
class GvcpClient {
 public:
  explicit GvcpClient(Endpoint device = {kDevice, proto::kGvcpPort}) : device_(device) {
    std::string error;
    socket_ = UdpSocket::Bind({kHost, 0}, false, error);
  }

  // The acknowledgement of one command (PENDING_ACKs counted and waited past).
  std::optional<Answer> Request(proto::Message message, const Bytes& payload, int timeoutMs = 1000,
                                std::uint8_t flags = proto::kFlagAckRequired,
                                std::optional<Endpoint> to = std::nullopt) {
    const std::uint16_t id = ++requestId_;
    const Bytes datagram = proto::EncodeCommand(message, flags, id, payload);
    socket_.SendTo(datagram.data(), datagram.size(), to.value_or(device_));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t buffer[2048];
    while (std::chrono::steady_clock::now() < deadline) {
      Endpoint from;
      const long size = socket_.Receive(buffer, sizeof buffer, from, 10);
      if (size <= 0) continue;
      const auto ack = proto::DecodeAck(buffer, static_cast<std::size_t>(size));
      if (!ack || ack->ackId != id) continue;
      if (ack->message == proto::Message::kPendingAck) {
        ++pendingAcks;
        continue;
      }
      lastFrom = from;
      return Answer{ack->status, ack->message,
                    Bytes(ack->payload, ack->payload + ack->payloadSize)};
    }
    return std::nullopt;
  }

  // The values, or nullopt; `status` receives the acknowledgement's status.
  std::optional<std::vector<std::uint32_t>> ReadRegs(const std::vector<std::uint32_t>& addresses,
                                                     std::uint16_t* status = nullptr) {
    const auto answer = Request(proto::Message::kReadReg, proto::EncodeReadReg(addresses));
    if (status) *status = answer ? answer->status : 0xFFFF;
    if (!answer || answer->status != 0) return std::nullopt;
    return proto::DecodeReadRegAck(answer->payload.data(), answer->payload.size());
  }
  std::uint32_t ReadReg(std::uint32_t address) {
    const auto values = ReadRegs({address});
    return values ? values->at(0) : 0xDEADBEEF;
  }
  std::uint16_t WriteRegs(const std::vector<proto::RegisterWrite>& writes) {
    const auto answer = Request(proto::Message::kWriteReg, proto::EncodeWriteReg(writes));
    return answer ? answer->status : 0xFFFF;
  }
  std::uint16_t WriteReg(std::uint32_t address, std::uint32_t value) {
    return WriteRegs({{address, value}});
  }
  // Whole memory reads, split to what one READMEM carries.
  std::optional<Bytes> ReadMem(std::uint32_t address, std::size_t size) {
    Bytes out;
    while (out.size() < size) {
      const std::size_t chunk = std::min<std::size_t>(proto::kMaxMemoryBytes, size - out.size());
      const auto answer =
          Request(proto::Message::kReadMem,
                  proto::EncodeReadMem({static_cast<std::uint32_t>(address + out.size()),
                                        static_cast<std::uint16_t>((chunk + 3) / 4 * 4)}));
      if (!answer || answer->status != 0) return std::nullopt;
      const auto data = proto::DecodeMemoryData(answer->payload.data(), answer->payload.size());
      if (!data) return std::nullopt;
      out.insert(out.end(), data->data.begin(), data->data.begin() + static_cast<long>(chunk));
    }
    return out;
  }
  Endpoint Local() const { return socket_.Local(); }

  int pendingAcks = 0;
  Endpoint lastFrom;

 private:
  Endpoint device_;
  UdpSocket socket_;
  std::uint16_t requestId_ = 0;
};

// One stream packet as it came: the whole datagram, and its header decoded from it (a copy
// decodes its own bytes again, so header.payload never points into another packet).
struct Packet {
  explicit Packet(Bytes datagram) : bytes(std::move(datagram)) { Decode(); }
  Packet(const Packet& other) : bytes(other.bytes) { Decode(); }
  Packet& operator=(const Packet& other) {
    bytes = other.bytes;
    Decode();
    return *this;
  }
  Packet(Packet&&) = default;  // a moved vector keeps its buffer
  Packet& operator=(Packet&&) = default;

  bool Decode() {
    const auto decoded = proto::DecodeGvsp(bytes.data(), bytes.size());
    if (decoded) header = *decoded;
    return decoded.has_value();
  }

  Bytes bytes;
  proto::GvspPacket header;
};

class GvspReceiver {
 public:
  GvspReceiver() {
    std::string error;
    socket_ = UdpSocket::Bind({kHost, 0}, false, error);
  }
  std::uint16_t Port() const { return socket_.Local().port; }
  int Fd() const { return socket_.Fd(); }

  // Datagrams until `enough` says so or timeoutMs passes.
  template <typename Enough>
  std::vector<Packet> Collect(Enough enough, int timeoutMs = 2000) {
    std::vector<Packet> packets;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    Bytes buffer(70000);
    while (!enough(packets) && std::chrono::steady_clock::now() < deadline) {
      Endpoint from;
      const long size = socket_.Receive(buffer.data(), buffer.size(), from, 10);
      if (size <= 0) continue;
      Packet p(Bytes(buffer.begin(), buffer.begin() + size));
      if (p.Decode()) packets.push_back(std::move(p));
    }
    return packets;
  }

 private:
  UdpSocket socket_;
};

// One block put together from its packets.
struct Frame {
  std::uint64_t blockId = 0;
  std::optional<proto::Leader> leader;
  bool trailer = false;
  Bytes data;
  std::size_t dataPackets = 0;
};

// Every block among the packets, by block ID; data at (packet ID - 1) * data per packet.
inline std::map<std::uint64_t, Frame> Assemble(const std::vector<Packet>& packets,
                                               std::size_t dataPerPacket) {
  std::map<std::uint64_t, Frame> frames;
  for (const auto& p : packets) {
    Frame& f = frames[p.header.blockId];
    f.blockId = p.header.blockId;
    if (p.header.format == proto::PacketFormat::kLeader) {
      f.leader = proto::DecodeLeader(p.header.payload, p.header.payloadSize);
    } else if (p.header.format == proto::PacketFormat::kTrailer) {
      f.trailer = true;
    } else if (p.header.format == proto::PacketFormat::kPayload && p.header.packetId > 0) {
      const std::size_t offset = (p.header.packetId - 1) * dataPerPacket;
      if (f.data.size() < offset + p.header.payloadSize)
        f.data.resize(offset + p.header.payloadSize);
      std::memcpy(f.data.data() + offset, p.header.payload, p.header.payloadSize);
      ++f.dataPackets;
    }
  }
  return frames;
}

}  // namespace kdgev_test

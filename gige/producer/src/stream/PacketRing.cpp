/*
 * Receives one device's UDP datagrams through a memory-mapped packet socket ring, so payloads are
 * read where the kernel put them. Open finds the interface, attaches a filter, maps the ring and
 * binds. A reader then takes a block with Next, examines the packet at the block's offset with
 * Datagram or IsFragment, moves on with Following, and hands the block back with Release. Blocks
 * go back in the order they came, since one index serves both Next and Release. Payload pointers
 * lead into the ring and must not be used after Release or Close.
 */
#include "stream/PacketRing.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kdgige {
namespace {

constexpr std::size_t kBlockSize = 1u << 20;  // holds the largest datagram with its header
constexpr std::size_t kFewestBlocks = 8;
constexpr unsigned kBlockTimeoutMs = 2;  // a partly filled block is handed over this soon
// The IPv4 header's flags and fragment offset field.
constexpr std::uint16_t kMoreFragments = 0x2000;
constexpr std::uint16_t kFragmentOffset = 0x1FFF;
constexpr unsigned kFragmentHeaders = 64;  // bytes of a first fragment kept: IP and UDP headers

// The interface that has `local`, by name; empty when none.
std::string InterfaceOf(std::uint32_t local) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::string name;
  for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if (ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr) == local) {
      name = a->ifa_name;
      break;
    }
  }
  freeifaddrs(list);
  // The name was copied into a string, so it outlives the freed list.
  return name;
}

// Adds big-endian 16-bit words to a running sum; an odd last byte counts as the high half of a
// word. Bytes 12 34 56 (hex) give 0x1234 + 0x5600 = 0x6834. Carries stay in the upper bits for the
// caller to fold.
std::uint32_t Sum(const std::uint8_t* data, std::size_t size, std::uint32_t sum) {
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += (data[i] << 8) | data[i + 1];
  if (size & 1) sum += data[size - 1] << 8;
  return sum;
}

// The UDP checksum over the pseudo-header and `udp` (header and payload) is right, or unused.
bool UdpChecksumHolds(const std::uint8_t* ip, const std::uint8_t* udp, std::size_t length) {
  if (udp[6] == 0 && udp[7] == 0) return true;  // the sender computed none
  // Eight bytes from offset 12 are the source and destination addresses.
  std::uint32_t sum = Sum(ip + 12, 8, 0) + IPPROTO_UDP + static_cast<std::uint32_t>(length);
  sum = Sum(udp, length, sum);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  // The sum includes the transmitted checksum, so an intact datagram folds to all ones: 0x2FFFD
  // becomes 0xFFFD + 2 = 0xFFFF.
  return sum == 0xFFFF;
}

}  // namespace

PacketRing::~PacketRing() {
  Close();
}

// Addresses and port are in host byte order, as the filter's loads produce. Every failure after
// the socket exists goes through Close, leaving nothing half open.
bool PacketRing::Open(std::uint32_t local, std::uint16_t port, std::uint32_t device,
                      std::size_t bytes) {
  Close();
  const std::string name = InterfaceOf(local);
  const unsigned index = name.empty() ? 0 : if_nametoindex(name.c_str());
  if (index == 0) return false;
  // Protocol 0 until bound: nothing is queued before the filter is in place.
  fd_ = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  ifreq request{};
  // The zeroed request keeps a terminator after at most IFNAMSIZ - 1 characters.
  std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (ioctl(fd_, SIOCGIFMTU, &request) != 0) {
    Close();
    return false;
  }
  mtu_ = request.ifr_mtu;
  // IPv4 UDP from the device to our address and port: whole datagrams, and the headers of
  // first fragments (later ones carry no port). Offsets from the IP header (a cooked socket).
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 13),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 12),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, device, 0, 11),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, 16),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, local, 0, 9),
      BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kFragmentOffset, 7, 0),
      BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),
      BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 0, 4),
      BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kMoreFragments, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kFragmentHeaders),
      BPF_STMT(BPF_RET | BPF_K, 0x40000),
      BPF_STMT(BPF_RET | BPF_K, 0),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
  const int version = TPACKET_V3, on = 1;
  // Rounded up to whole blocks: one byte over 10 MiB gives 11, and anything up to 8 MiB gives 8.
  blocks_ = std::max(kFewestBlocks, (bytes + kBlockSize - 1) / kBlockSize);
  blockSize_ = kBlockSize;
  tpacket_req3 ring{};
  ring.tp_block_size = static_cast<unsigned>(blockSize_);
  ring.tp_block_nr = static_cast<unsigned>(blocks_);
  ring.tp_frame_size = 2048;
  // The kernel refuses a ring whose frame count differs from frames per block times blocks: 512 *
  // 8 = 4096 for the smallest.
  ring.tp_frame_nr = static_cast<unsigned>(blockSize_ / 2048 * blocks_);
  ring.tp_retire_blk_tov = kBlockTimeoutMs;
  sockaddr_ll bound{};
  bound.sll_family = AF_PACKET;
  bound.sll_protocol = htons(ETH_P_IP);
  bound.sll_ifindex = static_cast<int>(index);
  // The version has to be set before the ring, because it decides how the ring request is read.
  if (setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0 ||
      setsockopt(fd_, SOL_PACKET, PACKET_IGNORE_OUTGOING, &on, sizeof on) != 0 ||
      setsockopt(fd_, SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0 ||
      setsockopt(fd_, SOL_PACKET, PACKET_RX_RING, &ring, sizeof ring) != 0) {
    Close();
    return false;
  }
  void* mapped = mmap(nullptr, blockSize_ * blocks_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (mapped == MAP_FAILED) {
    Close();
    return false;
  }
  ring_ = static_cast<std::uint8_t*>(mapped);
  // Binding sets the protocol and starts reception, so it comes after the filter and the mapping.
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    Close();
    return false;
  }
  next_ = 0;
  drops_ = 0;
  return true;
}

// Can be called repeatedly or after a partial Open. The unmapped size comes from the block fields,
// so Open calls this before changing them.
void PacketRing::Close() {
  if (ring_ != nullptr) munmap(ring_, blockSize_ * blocks_);
  ring_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Needs an open ring. Gives an empty block while the kernel still owns the next one, and the same
// block again until Release advances the index.
PacketRing::Block PacketRing::Next() {
  auto* base = ring_ + next_ * blockSize_;
  auto* block = reinterpret_cast<tpacket_block_desc*>(base);
  // The acquire load keeps reads of the block's contents from moving ahead of the ownership check.
  if ((__atomic_load_n(&block->hdr.bh1.block_status, __ATOMIC_ACQUIRE) & TP_STATUS_USER) == 0) {
    return {};
  }
  return {base, block->hdr.bh1.num_pkts, block->hdr.bh1.offset_to_first_pkt};
}

bool PacketRing::Datagram(const Block& block, const std::uint8_t*& payload, std::size_t& size) {
  const auto* h = reinterpret_cast<const tpacket3_hdr*>(block.base + block.offset);
  const std::uint8_t* ip = reinterpret_cast<const std::uint8_t*>(h) + h->tp_net;
  const std::size_t captured = h->tp_snaplen;
  const std::size_t header = captured > 0 ? (ip[0] & 0x0F) * 4u : 0;
  const std::size_t total = captured >= 4 ? (ip[2] << 8 | ip[3]) : 0;
  const std::uint8_t* udp = ip + header;
  const std::size_t length = captured >= header + 8 ? (udp[4] << 8 | udp[5]) : 0;
  // The kernel checked the checksum, or the packet never left this host.
  const bool trusted = (h->tp_status & (TP_STATUS_CSUM_VALID | TP_STATUS_CSUMNOTREADY)) != 0;
  // The lengths are tested first, so the checksum never reads past the captured bytes. A 20-byte
  // IP header with a UDP length of 1008 needs 1028 captured bytes and yields a 1000-byte payload.
  // First fragments cut by the filter fail because their original length exceeds the capture.
  if (h->tp_len != captured || header < 20 || total != captured || length < 8 ||
      header + length > total || (!trusted && !UdpChecksumHolds(ip, udp, length))) {
    return false;
  }
  payload = udp + 8;
  size = length - 8;
  return true;
}

bool PacketRing::IsFragment(const Block& block) {
  const auto* h = reinterpret_cast<const tpacket3_hdr*>(block.base + block.offset);
  const std::uint8_t* ip = reinterpret_cast<const std::uint8_t*>(h) + h->tp_net;
  // The don't-fragment bit (0x4000) is outside the mask, so it alone does not count.
  return h->tp_snaplen >= 8 && ((ip[6] << 8 | ip[7]) & (kMoreFragments | kFragmentOffset)) != 0;
}

// Swaps in a filter that accepts nothing but keeps the socket and mapping, so blocks already
// filled can still be read.
void PacketRing::Shut() {
  sock_filter none[] = {BPF_STMT(BPF_RET | BPF_K, 0)};
  const sock_fprog program{1, none};
  if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

std::size_t PacketRing::Following(const Block& block) {
  const auto* h = reinterpret_cast<const tpacket3_hdr*>(block.base + block.offset);
  // The kernel's step is relative to this packet, the result to the block's base: 48 + 1088 =
  // 1136. Zero marks the last packet.
  return h->tp_next_offset == 0 ? 0 : block.offset + h->tp_next_offset;
}

void PacketRing::Release(const Block& block) {
  auto* desc = reinterpret_cast<tpacket_block_desc*>(block.base);
  // The release store makes earlier reads finish before the kernel may overwrite the block.
  __atomic_store_n(&desc->hdr.bh1.block_status, TP_STATUS_KERNEL, __ATOMIC_RELEASE);
  next_ = (next_ + 1) % blocks_;
}

std::uint64_t PacketRing::Drops() {
  tpacket_stats_v3 stats{};
  socklen_t length = sizeof stats;
  if (fd_ >= 0 && getsockopt(fd_, SOL_PACKET, PACKET_STATISTICS, &stats, &length) == 0) {
    drops_ += stats.tp_drops;  // reading resets the kernel's count
  }
  // Without a socket, or if the query fails, this is the total gathered so far; Open restarts it
  // at zero.
  return drops_;
}

}  // namespace kdgige

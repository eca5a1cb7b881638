// The stream's packet ring: a packet socket on the stream's interface with a mapped receive
// ring (TPACKET_V3), filtered in the kernel to unfragmented UDP datagrams from the device to
// the stream port. It spares each datagram the UDP socket's queue and a system call per batch.
// Opening it needs CAP_NET_RAW; without it the receiver keeps to batched recvmmsg.
// Fragmented datagrams are reassembled only for the UDP socket: of them the ring takes just the
// first fragment's headers, to tell the receiver that the path fragments the device's packets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kdgige {

class PacketRing {
 public:
  PacketRing() = default;
  ~PacketRing();
  PacketRing(const PacketRing&) = delete;
  PacketRing& operator=(const PacketRing&) = delete;

  // `local`, `port`: the stream socket's address and port; `device` the sender; `bytes` the
  // ring's size. False (and nothing open) when the process may not open one.
  bool Open(std::uint32_t local, std::uint16_t port, std::uint32_t device, std::size_t bytes);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  // The interface's MTU: datagrams above it come only reassembled, through the UDP socket.
  int Mtu() const { return mtu_; }

  // Takes nothing more in; what it holds can still be drained.
  void Shut();

  // Hands every UDP payload the ring holds now to `packet(payload, size)`; the number of
  // datagrams seen. A first fragment goes to `fragment()`; datagrams cut short by the ring, or
  // with a wrong UDP checksum, go to `bad()`. Inline: it runs once per datagram.
  template <class Packet, class Fragment, class Bad>
  std::size_t Drain(Packet&& packet, Fragment&& fragment, Bad&& bad) {
    std::size_t seen = 0;
    for (std::size_t turn = 0; turn < blocks_; ++turn) {
      Block block = Next();
      if (block.base == nullptr) break;
      for (std::uint32_t i = 0; i < block.count && block.offset < blockSize_; ++i) {
        ++seen;
        // The kernel wrote the next datagram from another core: fetch its headers while
        // this one is copied.
        const std::size_t following = Following(block);
        if (following != 0 && following + 192 <= blockSize_) {
          for (std::size_t line = 0; line < 192; line += 64) {
            __builtin_prefetch(block.base + following + line);
          }
        }
        const std::uint8_t* payload = nullptr;
        std::size_t size = 0;
        if (Datagram(block, payload, size)) {
          packet(payload, size);
        } else if (IsFragment(block)) {
          fragment();
        } else {
          bad();
        }
        if (following == 0) break;
        block.offset = following;
      }
      Release(block);
    }
    return seen;
  }
  // The kernel's count of packets the ring had no room for, since opened.
  std::uint64_t Drops();

 private:
  // The block the kernel handed over next, if any, and where its next datagram starts.
  struct Block {
    std::uint8_t* base = nullptr;
    std::uint32_t count = 0;
    std::size_t offset = 0;
  };
  Block Next();
  // The UDP payload of the datagram at `block.offset`; false when it is cut short or its
  // checksum is wrong.
  static bool Datagram(const Block& block, const std::uint8_t*& payload, std::size_t& size);
  static bool IsFragment(const Block& block);
  // Where the block's next datagram starts; 0 after its last.
  static std::size_t Following(const Block& block);
  // Gives the block back to the kernel.
  void Release(const Block& block);

  int fd_ = -1;
  int mtu_ = 0;
  std::uint8_t* ring_ = nullptr;
  std::size_t blockSize_ = 0, blocks_ = 0, next_ = 0;
  std::uint64_t drops_ = 0;
};

}  // namespace kdgige

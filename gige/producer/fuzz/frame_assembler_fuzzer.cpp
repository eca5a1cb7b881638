// Feeds arbitrary datagrams to the frame assembly, into buffers allocated to their exact size,
// so that any write outside an announced buffer is an address-sanitizer error.
// Input: byte 0 picks the buffer size (times 64), byte 1 the packet size (times 16, plus 64)
// and, when odd, turns resend requests on;
// then datagrams, each prefixed by its 16-bit length; bit 15 of the length also lets the
// clock run past the inactivity time before that datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "stream/FrameAssembler.h"

namespace {

using kdgige::FrameAssembler;
using kdgige::FrameInfo;
using kdgige::FrameSink;

struct Sink : FrameSink {
  std::size_t size = 0;
  std::vector<std::unique_ptr<std::uint8_t[]>> live;
  // One buffer more than the assembler keeps open, so that a full window is reached too.
  bool Acquire(Target& t) override {
    std::size_t held = 0;
    for (const auto& b : live) held += b != nullptr;
    if (held > FrameAssembler::kWindow) return false;
    for (auto& b : live) {
      if (b == nullptr) {
        b = std::make_unique<std::uint8_t[]>(size);
        t = {b.get(), size, b.get()};
        return true;
      }
    }
    live.push_back(std::make_unique<std::uint8_t[]>(size));
    t = {live.back().get(), size, live.back().get()};
    return true;
  }
  void Deliver(const Target& t, const FrameInfo& f) override {
    if (f.sizeFilled > t.size) std::abort();
    for (std::size_t i = 0; i < f.partCount; ++i) {
      if (f.parts[i].offset + f.parts[i].size > t.size) std::abort();
    }
    Drop(t);
  }
  void Release(const Target& t) override { Drop(t); }
  // A buffer given back twice, or never handed out, is a fault of the assembler.
  void Drop(const Target& t) {
    for (auto& b : live) {
      if (b != nullptr && b.get() == t.data) {
        b.reset();
        return;
      }
    }
    std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Sink sink;
  sink.size = static_cast<std::size_t>(data[0]) * 64 + 1;
  FrameAssembler assembler(sink, static_cast<std::size_t>(data[1]) * 16 + 64);
  if (data[1] & 1) {
    assembler.SetResend([](std::uint64_t, std::uint32_t first, std::uint32_t last, bool) {
      if (first > last) std::abort();
    });
  }
  auto now = FrameAssembler::Clock::now();
  std::size_t at = 2;
  while (at + 2 <= size) {
    const std::size_t word = (static_cast<std::size_t>(data[at]) << 8) | data[at + 1];
    at += 2;
    if (word & 0x8000) now += FrameAssembler::kInactivity;
    const std::size_t length = std::min<std::size_t>(word & 0x7FFF, size - at);
    assembler.OnIdle(now);
    // A copy of exactly the datagram: a read past it is an error too.
    std::vector<std::uint8_t> datagram(data + at, data + at + length);
    assembler.OnPacket(datagram.data(), datagram.size(), now);
    at += length;
  }
  assembler.Abandon();
  return 0;
}

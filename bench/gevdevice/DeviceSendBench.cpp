// How fast our GigE Vision device sends: 2048 x 2048 Mono8 frames back to back on loopback, in
// a network namespace of the benchmark's own, into a plain receiver that takes 64 datagrams per
// recvmmsg and only counts them. Needs the right to create a network namespace (root).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>

#include "DeviceHost.h"
#include "DeviceRegisters.h"

namespace {

using namespace kdgev_test;
namespace bs = kdgige::protocol::bootstrap;
namespace reg = kdgige::device::registers;

constexpr std::uint32_t kSide = 2048;
// Sizes the buffers, the iovecs and the message headers alike, and is the most datagrams one
// recvmmsg may return, so every index below its result is valid.
constexpr std::size_t kBatch = 64;
constexpr auto kMeasured = std::chrono::seconds(2);

struct Received {
  std::uint64_t packets = 0;
  std::uint64_t bytes = 0;
  std::uint64_t trailers = 0;
};

// Counts what arrives on `fd` until `until`.
Received Receive(int fd, std::chrono::steady_clock::time_point until) {
  // Static because 64 buffers of 65536 bytes make 4 MiB, a lot for a stack; calls share them, so
  // only one may run at a time. No UDP datagram over IPv4 exceeds 65535 bytes, so none is cut
  // short.
  static std::array<std::array<std::uint8_t, 65536>, kBatch> buffers;
  std::array<iovec, kBatch> iov{};
  std::array<mmsghdr, kBatch> messages{};
  for (std::size_t i = 0; i < kBatch; ++i) {
    iov[i] = {buffers[i].data(), buffers[i].size()};
    messages[i].msg_hdr.msg_iov = &iov[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  Received r;
  timespec wait{0, 10 * 1000 * 1000};
  while (std::chrono::steady_clock::now() < until) {
    // MSG_WAITFORONE blocks for the first datagram only, then takes what is already queued, so a
    // batch may hold fewer than 64.
    const int n = recvmmsg(fd, messages.data(), kBatch, MSG_WAITFORONE, &wait);
    for (int i = 0; i < n; ++i) {
      r.bytes += messages[i].msg_len;
      // The low four bits of byte 4 hold the packet format. A trailer counts as a frame even if
      // some of that frame's data packets were lost.
      const std::uint8_t format = buffers[i][4] & 0x0F;
      r.trailers += format == static_cast<std::uint8_t>(kdgige::protocol::PacketFormat::kTrailer);
    }
    // On failure n is -1, which the cast would turn into a huge count.
    if (n > 0) r.packets += static_cast<std::uint64_t>(n);
  }
  return r;
}

void BM_DeviceSend(benchmark::State& state) {
  // Static, so the process enters the namespace once and later packet sizes reuse the outcome; a
  // non-empty text is the reason it failed.
  static const std::string why = EnterOwnNetworkNamespace();
  if (!why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  DeviceOptions options;
  options.address = "127.0.0.2";
  options.width = kSide;
  options.height = kSide;
  options.frameRate = 0;
  options.packetSize = static_cast<std::uint32_t>(state.range(0));
  GevDevice device(options);
  std::string error;
  if (!device.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  GvspReceiver receiver;
  const int fd = receiver.Fd();
  const int want = 256 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want);
  GvcpClient host;
  // Control is taken first, then destination and port are set, and acquisition starts last, so the
  // stream has a target from its first packet.
  host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl);
  host.WriteRegs({{bs::StreamRegister(0, bs::kStreamDestinationOffset), kHost},
                  {bs::StreamRegister(0, bs::kStreamPortOffset), receiver.Port()},
                  {reg::kAcquisitionStart, 1}});
  Received r;
  double seconds = 0;
  DeviceStatistics before, after;
  for (auto _ : state) {
    // The result is dropped, and the first statistics are read only afterwards, so the start-up
    // counts on neither side.
    Receive(fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(200));  // warm up
    before = device.Statistics();
    const auto start = std::chrono::steady_clock::now();
    r = Receive(fd, start + kMeasured);
    after = device.Statistics();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  host.WriteReg(reg::kAcquisitionStop, 1);
  const double sent = static_cast<double>(after.packetsSent - before.packetsSent);
  state.counters["received_Gbps"] = static_cast<double>(r.bytes) * 8 / 1e9 / seconds;
  state.counters["frames_per_s"] = static_cast<double>(r.trailers) / seconds;
  state.counters["sent_frames_per_s"] =
      static_cast<double>(after.framesSent - before.framesSent) / seconds;
  // With 1000 packets sent and 990 received this gives 0.01; the test avoids dividing by zero when
  // nothing was sent.
  state.counters["lost_fraction"] = sent > 0 ? 1 - static_cast<double>(r.packets) / sent : 0;
}

// Each pass overwrites the counts and the time, so the counters describe one pass, hence a single
// iteration.
BENCHMARK(BM_DeviceSend)
    ->ArgName("packet")
    ->Arg(1400)
    ->Arg(8000)
    ->Arg(9000)
    ->Arg(16000)
    ->Arg(65000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

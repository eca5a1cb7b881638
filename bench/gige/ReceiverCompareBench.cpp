// Our receiver against the other open receiver (libaravis's stream, plain socket and packet
// socket), both taking the same frames from our device on loopback in a network namespace of
// the benchmark's own: 2048 x 2048 Mono8 at a fixed frame rate, one run per packet size and
// receiver. Reports frames/s, Gb/s of complete frames, frames lost (block IDs never delivered
// plus frames delivered incomplete) and CPU (% of one core) per Gb/s of the receiving process
// and of the receiving process and the device together (on loopback the kernel's receive work
// runs in the sender's context, so only the sum compares a packet socket with a plain one).
#include <KdGenericDeviceAccess/KdGenericDeviceAccess.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "CpuTime.h"
#include "NetworkNamespace.h"

namespace {

using namespace KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

constexpr auto kSettle = std::chrono::milliseconds(500);
constexpr double kSeconds = 10;  // long enough that the scatter of a shared machine averages out
enum Receiver { kOurs = 0, kTheirSocket = 1, kTheirPacketSocket = 2, kOursRing = 3 };

// A child program with its standard output on a pipe; ended by its pid.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    out_ = fdopen(out[0], "r");
  }
  ~Child() {
    if (out_) fclose(out_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The next line of its output within `timeoutMs`; empty when none.
  std::string Line(int timeoutMs) {
    if (!out_) return {};
    pollfd ready{fileno(out_), POLLIN, 0};
    char line[512];
    if (poll(&ready, 1, timeoutMs) <= 0 || !fgets(line, sizeof line, out_)) return {};
    return line;
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

struct Window {
  double frames = 0, lost = 0, bytes = 0, seconds = 0, receiverCpu = 0, deviceCpu = 0;
};

std::shared_ptr<CFeature> Remote(CDevice& device, const char* name) {
  return device.RemoteFeatureMap()->Find(name);
}

bool Ours(pid_t devicePid, bool ring, Window& w) {
  setenv("KDGEV_PACKET_RING", ring ? "1" : "0", 1);
  CSystem system(KDGEV_PRODUCER_PATH);
  if (!system.Open()) return false;
  system.UpdateInterfaces(1000);
  std::shared_ptr<CInterface> lo;
  for (const auto& i : *system.Interfaces()) {
    if (i->GetID() == "lo") lo = i;
  }
  if (!lo || !lo->Open()) return false;
  lo->UpdateDevices(500);
  std::shared_ptr<CDevice> device;
  for (const auto& d : lo->Devices()) {
    if (d->GetSerialNumber() == "KDGEV0001") device = d;
  }
  std::int32_t error = 0;
  if (!device || !device->Open(DeviceAccess::kExclusive, {}, {}, error)) return false;
  auto stream = device->Datastreams().at(0);
  stream->Open();
  BufferList buffers;
  for (int i = 0; i < 16; ++i) {
    buffers.push_back(stream->CreateBuffer(static_cast<std::uint32_t>(stream->GetPayloadSize())));
  }
  auto event = CEventManager::RegisterEvent(stream, EventType::kNewBuffer);
  for (const auto& b : buffers) b->Queue();
  stream->StartAcquisition();
  Remote(*device, "AcquisitionStart")->ExecuteCommand();
  const auto settle = Clock::now() + kSettle;
  while (Clock::now() < settle) {
    if (auto b = stream->GetFilledBuffer(buffers, event, 100)) b->Queue();
  }
  const auto ringFeature = stream->FeatureMap()->Find("GevStreamPacketRing");
  if (ring && (!ringFeature || ringFeature->GetIntegerValue() != 1)) return false;
  const double own0 = OwnCpuSeconds(), device0 = ProcessCpuSeconds(devicePid);
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(kSeconds);
  std::uint64_t last = 0;
  while (Clock::now() < end) {
    auto buffer = stream->GetFilledBuffer(buffers, event, 100);
    if (!buffer) continue;
    const std::uint64_t id = buffer->GetFrameID();
    if (last != 0 && id > last + 1) w.lost += static_cast<double>(id - last - 1);
    if (id > last) last = id;
    ++w.frames;
    if (buffer->IsIncomplete()) {
      ++w.lost;
    } else {
      w.bytes += static_cast<double>(buffer->GetSizeFilled());
    }
    buffer->Queue();
  }
  w.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  w.receiverCpu = OwnCpuSeconds() - own0;
  w.deviceCpu = ProcessCpuSeconds(devicePid) - device0;
  Remote(*device, "AcquisitionStop")->ExecuteCommand();
  stream->StopAcquisition();
  stream->DiscardAllBuffers();
  for (const auto& b : buffers) stream->RevokeBuffer(b);
  CEventManager::UnregisterEvent(event);
  stream->Close();
  device->Close();
  lo->Close();
  return true;
}

bool Theirs(pid_t devicePid, int packet, bool packetSocket, Window& w) {
  Child receiver({KDGEV_ARAVIS_RECEIVER, "127.0.0.2", std::to_string(packet),
                  std::to_string(kSeconds), packetSocket ? "packet" : "socket"});
  if (receiver.Line(5000).rfind("start", 0) != 0) return false;
  const double device0 = ProcessCpuSeconds(devicePid);
  const std::string result = receiver.Line(static_cast<int>(kSeconds * 1000) + 5000);
  w.deviceCpu = ProcessCpuSeconds(devicePid) - device0;
  unsigned long long frames = 0, incomplete = 0, missing = 0, bytes = 0;
  if (std::sscanf(result.c_str(),
                  "frames %llu incomplete %llu missing %llu bytes %llu seconds %lf cpu %lf",
                  &frames, &incomplete, &missing, &bytes, &w.seconds, &w.receiverCpu) != 6) {
    return false;
  }
  w.frames = static_cast<double>(frames);
  w.lost = static_cast<double>(incomplete + missing);
  w.bytes = static_cast<double>(bytes);
  return true;
}

void BM_Receivers(benchmark::State& state) {
  if (!kdgige::test::NamespaceProblem().empty()) {
    state.SkipWithError(kdgige::test::NamespaceProblem().c_str());
    return;
  }
  const int packet = static_cast<int>(state.range(0));
  const auto receiver = static_cast<Receiver>(state.range(1));
  // One sending thread manages about 90 frames a second at 1400 bytes (see gevdevice).
  const int rate = packet <= 1500 ? 60 : 180;
  Child device({KDGEV_DEVICE_PROGRAM, "--address", "127.0.0.2", "--width", "2048", "--height",
                "2048", "--packet-size", std::to_string(packet), "--frame-rate",
                std::to_string(rate), "--seconds", "60"});
  if (device.Line(5000).find("serving on") == std::string::npos) {
    state.SkipWithError("the device did not start");
    return;
  }
  Window w;
  for (auto _ : state) {
    const bool ok = receiver == kOurs || receiver == kOursRing
                        ? Ours(device.Pid(), receiver == kOursRing, w)
                        : Theirs(device.Pid(), packet, receiver == kTheirPacketSocket, w);
    if (!ok) {
      state.SkipWithError("the receiver did not run");
      return;
    }
    state.SetIterationTime(w.seconds);
  }
  const double gbps = w.bytes * 8 / w.seconds / 1e9;
  state.SetLabel(receiver == kOurs          ? "ours, recvmmsg"
                 : receiver == kOursRing    ? "ours, packet ring"
                 : receiver == kTheirSocket ? "other, socket"
                                            : "other, packet socket");
  state.counters["fps"] = w.frames / w.seconds;
  state.counters["Gbps"] = gbps;
  state.counters["frames_lost"] = w.lost;
  state.counters["recv_cpu_pct_per_Gbps"] = w.receiverCpu / w.seconds * 100 / gbps;
  state.counters["total_cpu_pct_per_Gbps"] = (w.receiverCpu + w.deviceCpu) / w.seconds * 100 / gbps;
}

BENCHMARK(BM_Receivers)
    ->ArgNames({"packet", "receiver"})
    ->ArgsProduct({{1400, 8000, 9000, 65535}, {kOurs, kOursRing, kTheirSocket, kTheirPacketSocket}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

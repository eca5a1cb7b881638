// kdga-gev-device: our GigE Vision device as a program, until SIGINT / SIGTERM or --seconds.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <thread>

#include "GevDevice.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
  kdgige::device::DeviceOptions o;
  auto& f = o.faults;
  double seconds = 0;
  CLI::App app("A GigE Vision test device serving a known pattern, with faults on request.");
  app.add_option("--address", o.address, "IPv4 address of the control channel");
  app.add_option("--port", o.port, "GVCP port");
  app.add_option("--broadcast", o.broadcast, "broadcast address also listened to, or none");
  app.add_option("--serial", o.serial, "serial number");
  app.add_option("--user-name", o.userName, "user-defined name");
  app.add_option("--width", o.width, "width at start");
  app.add_option("--height", o.height, "height at start");
  app.add_option("--pixel-format", o.pixelFormat, "PFNC number at start (Mono8 0x01080001)");
  app.add_option("--frame-rate", o.frameRate, "free-running frames per second, 0: back to back");
  app.add_option("--packet-size", o.packetSize, "SCPS at start");
  app.add_flag("--extended-ids", o.extendedIds, "64-bit block IDs from the start");
  app.add_option("--first-block-id", o.firstBlockId, "block ID of the first frame");
  app.add_option("--heartbeat-ms", o.heartbeatTimeoutMs, "heartbeat timeout at start");
  app.add_flag("--zipped", o.zippedDescription, "first URL names the zipped description");
  app.add_option("--slow-write-ms", o.slowWriteMs, "time every feature register write takes");
  app.add_option("--drop", f.drop, "fraction of packets not sent");
  app.add_option("--duplicate", f.duplicate, "fraction of packets sent twice");
  app.add_option("--reorder", f.reorder, "fraction of packets swapped with the next");
  app.add_option("--truncate", f.truncate, "fraction of data packets cut to half");
  app.add_option("--oversize", f.oversize, "fraction of data packets 64 bytes too long");
  app.add_option("--wrong-block-id", f.wrongBlockId, "fraction of packets of another block");
  app.add_option("--lie-leader", f.lieLeader, "fraction of leaders with doubled sizes");
  app.add_option("--control-delay-ms", f.controlDelayMs, "delay of every acknowledgement");
  app.add_flag("--silent", f.silentControl, "answer nothing but discovery");
  app.add_option("--seed", f.seed, "seed of the fault decisions");
  app.add_option("--seconds", seconds, "stop after this long (0: on a signal)");
  CLI11_PARSE(app, argc, argv);

  kdgige::device::GevDevice device(o);
  std::string error;
  if (!device.Start(error)) {
    std::fprintf(stderr, "kdga-gev-device: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  std::printf("kdga-gev-device: serving on %s:%u\n", o.address.c_str(), o.port);
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stopRequested && (seconds <= 0 || std::chrono::steady_clock::now() < deadline)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  device.Stop();
  const auto s = device.Statistics();
  std::printf("kdga-gev-device: %llu frames, %llu packets, %llu resent\n",
              static_cast<unsigned long long>(s.framesSent),
              static_cast<unsigned long long>(s.packetsSent),
              static_cast<unsigned long long>(s.packetsResent));
  return 0;
}

// Starts Debian's fake GigE Vision camera (a test peer only) on one address and keeps it
// serving until stdin closes, a signal arrives or the time given runs out. A frame rate, when
// given, replaces the camera's own 25 frames a second (its frame period register; the pixels
// stay as they are).
// Usage: kdgige_fake_camera <address> <serial> [seconds, default 120] [frames per second]
#include <arv.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr guint32 kFramePeriodRegister = 0x138;  // microseconds between free-running frames

volatile std::sig_atomic_t stopped = 0;

void Stop(int) {
  stopped = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <address> <serial> [seconds] [frames per second]\n", argv[0]);
    return 2;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 120;
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  ArvGvFakeCamera* camera = arv_gv_fake_camera_new_full(argv[1], argv[2], nullptr);
  if (camera == nullptr || !arv_gv_fake_camera_is_running(camera)) {
    std::fprintf(stderr, "fake camera: cannot serve on %s\n", argv[1]);
    return 1;
  }
  const double framesPerSecond = argc > 4 ? std::atof(argv[4]) : 0;
  if (framesPerSecond > 0 && !arv_fake_camera_write_register(
                                 arv_gv_fake_camera_get_fake_camera(camera), kFramePeriodRegister,
                                 static_cast<guint32>(1e6 / framesPerSecond))) {
    std::fprintf(stderr, "fake camera: cannot set %g frames per second\n", framesPerSecond);
    g_object_unref(camera);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!stopped && std::chrono::steady_clock::now() < deadline) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 100) > 0) {
      char byte;
      if (read(STDIN_FILENO, &byte, 1) <= 0) break;  // the test went away
    }
  }
  g_object_unref(camera);
  return 0;
}

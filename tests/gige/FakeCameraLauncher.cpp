// Starts Debian's fake GigE Vision camera (a test peer only) on one address and keeps it
// serving until stdin closes, a signal arrives or the time given runs out.
// Usage: kdgige_fake_camera <address> <serial> [seconds, default 120]
#include <arv.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopped = 0;

void Stop(int) {
  stopped = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <address> <serial> [seconds]\n", argv[0]);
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

/*
 * Forks one child per address, joins it to the test by a pipe each way and execs the fake camera
 * in it. The constructor waits for each child's ready word before it forks the next, so the
 * cameras start one after another. The destructor closes each input pipe, signals the child and
 * reaps it.
 */
#include "FakeCameras.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace kdgige::test {
namespace {

constexpr int kReadyTimeoutMs = 5000;
constexpr int kLifetimeSeconds = 300;  // a camera outlives no test by more than this

}  // namespace

FakeCameras::FakeCameras(const std::vector<std::string>& addresses, const std::string& netns,
                         double framesPerSecond) {
  const std::string rate = std::to_string(framesPerSecond);
  ready_ = true;
  int n = 1;
  for (const auto& address : addresses) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
      ready_ = false;
      return;
    }
    const std::string serial = "GV0" + std::to_string(n++);
    const std::string lifetime = std::to_string(kLifetimeSeconds);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[1]);
      close(fromChild[0]);
      if (!netns.empty()) {
        const int ns = open(netns.c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(126);
      }
      execl(KDGIGE_FAKE_CAMERA, KDGIGE_FAKE_CAMERA, address.c_str(), serial.c_str(),
            lifetime.c_str(), rate.c_str(), static_cast<char*>(nullptr));
      // Reached only when execl fails. The exit closes the last write end of the output pipe, so
      // the parent's read comes up short at once instead of after the timeout.
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    children_.push_back({pid, toChild[1]});
    char line[16] = {};
    pollfd ready{fromChild[0], POLLIN, 0};
    if (pid < 0 || poll(&ready, 1, kReadyTimeoutMs) <= 0 || read(fromChild[0], line, 5) != 5 ||
        std::strncmp(line, "ready", 5) != 0) {
      ready_ = false;
    }
    close(fromChild[0]);
  }
}

FakeCameras::~FakeCameras() {
  for (const auto& child : children_) {
    close(child.input);
    // A failed fork is recorded too, with pid -1; kill(-1) would signal every process the test may
    // signal.
    if (child.pid > 0) {
      kill(child.pid, SIGTERM);
      waitpid(child.pid, nullptr, 0);
    }
  }
}

}  // namespace kdgige::test

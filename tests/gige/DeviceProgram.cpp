/*
 * Runs the program as a forked child with stdout on a pipe, judges readiness from its first
 * output, and terminates and reaps it on destruction.
 */
#include "DeviceProgram.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace kdgige::test {
namespace {

constexpr int kReadyTimeoutMs = 5000;

}  // namespace

DeviceProgram::DeviceProgram(const std::string& program, const std::vector<std::string>& flags,
                             int seconds) {
  std::vector<std::string> arguments{program};
  arguments.insert(arguments.end(), flags.begin(), flags.end());
  arguments.insert(arguments.end(), {"--seconds", std::to_string(seconds)});
  std::vector<char*> argv;
  // These pointers borrow the strings' buffers, so `arguments` must stay unchanged until execv.
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  int output[2];
  if (pipe(output) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end closed, a child that dies early gives end of file at once, not a
  // 5000 ms wait.
  close(output[1]);
  char line[256] = {};
  pollfd ready{output[0], POLLIN, 0};
  ready_ = pid_ > 0 && poll(&ready, 1, kReadyTimeoutMs) > 0 &&
           read(output[0], line, sizeof line - 1) > 0 && std::strstr(line, "serving on") != nullptr;
  close(output[0]);
}

DeviceProgram::~DeviceProgram() {
  // After a failed pipe or fork pid_ is -1, which kill would take as every process it may signal.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace kdgige::test

#include "NetworkNamespace.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kdgige::test {
namespace {

std::string Enter() {
  if (unshare(CLONE_NEWNET) != 0) {
    return std::string("unshare(CLONE_NEWNET) failed: ") + std::strerror(errno) +
           " (run as root, or with CAP_SYS_ADMIN)";
  }
  if (Shell("ip link set lo up && ip addr add 127.0.0.2/8 dev lo && "
            "ip addr add 127.0.0.3/8 dev lo") != 0) {
    return "cannot bring loopback up in the new namespace (is iproute2 installed?)";
  }
  return {};
}

}  // namespace

int Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& NamespaceProblem() {
  static const std::string problem = Enter();
  return problem;
}

// Entered before main, while the process has one thread.
const bool kEntered = (NamespaceProblem(), true);

}  // namespace kdgige::test

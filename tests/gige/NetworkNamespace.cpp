/*
 * Isolates the test process and can build a second network beside it. Enter runs once at startup,
 * and its result stays cached as the reason to skip, or empty. A PeerNamespace forks a holder
 * process that keeps a namespace alive, waits for its answer over a pipe, creates the veth pair by
 * the holder's pid and configures the far side through nsenter. If a step fails, the object stays
 * not ready.
 */
#include "NetworkNamespace.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // A shell ended by a signal, or one that system could not start, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string& NamespaceProblem() {
  static const std::string problem = Enter();
  return problem;
}

PeerNamespace::PeerNamespace(const std::string& host, const std::string& peer, int mtu) {
  static int pairs = 0;
  hostName_ = "kdgw" + std::to_string(pairs) + "a";
  peerName_ = "kdgw" + std::to_string(pairs++) + "b";
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0) return;
  if (pipe(fromChild) != 0) {
    close(toChild[0]);
    close(toChild[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Without this close the child would itself keep the pipe's write end open, and its poll would
    // not see the hang-up when the parent closes hold_.
    close(toChild[1]);
    close(fromChild[0]);
    const char ok = unshare(CLONE_NEWNET) == 0 ? 'y' : 'n';
    if (write(fromChild[1], &ok, 1) != 1) _exit(1);
    // Held until the test closes its end or goes; never longer than five minutes.
    pollfd end{toChild[0], POLLIN, 0};
    poll(&end, 1, 300000);
    _exit(0);
  }
  close(toChild[0]);
  close(fromChild[1]);
  hold_ = toChild[1];
  char ok = 'n';
  pollfd answer{fromChild[0], POLLIN, 0};
  // The pair needs the child's new namespace to exist, so the parent waits for 'y'. An 'n', an end
  // of file or five seconds of silence leave the object not ready.
  const bool entered =
      pid_ > 0 && poll(&answer, 1, 5000) > 0 && read(fromChild[0], &ok, 1) == 1 && ok == 'y';
  close(fromChild[0]);
  if (!entered) return;
  const std::string m = std::to_string(mtu);
  ready_ = kdgige::test::Shell("ip link add " + hostName_ + " mtu " + m + " type veth peer name " +
                               peerName_ + " mtu " + m + " netns " + std::to_string(pid_) +
                               " && ip addr add " + host + "/24 dev " + hostName_ +
                               " && ip link set " + hostName_ + " up") == 0 &&
           Shell("ip link set lo up && ip addr add " + peer + "/24 dev " + peerName_ +
                 " && ip link set " + peerName_ + " up") == 0;
}

PeerNamespace::~PeerNamespace() {
  if (hold_ >= 0) close(hold_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string PeerNamespace::Path() const {
  return "/proc/" + std::to_string(pid_) + "/ns/net";
}

int PeerNamespace::Shell(const std::string& command) const {
  // The command is put inside single quotes, so it must contain none itself.
  return kdgige::test::Shell("nsenter --net=" + Path() + " sh -c '" + command + "'");
}

// Entered before main, while the process has one thread.
const bool kEntered = (NamespaceProblem(), true);

}  // namespace kdgige::test

// Every network test process runs in a network namespace of its own: the process enters a new
// one before main (single-threaded then), brings loopback up and adds 127.0.0.2 and 127.0.0.3,
// so that nothing it sends can leave. Where namespaces are unavailable the tests skip.
#pragma once

#include <string>

namespace kdgige::test {

// Empty when the process is in its own namespace; else why not.
const std::string& NamespaceProblem();

// Runs a shell command inside the namespace; its exit status.
int Shell(const std::string& command);

// A second namespace joined to the test's by a veth pair: `host` on this side (interface
// HostName()) and `peer` over there, both /24, both with `mtu`. A child process holds it and
// ends with the object, taking the pair with it (the kernel removes it in the background, so
// each object's pair has names of its own).
class PeerNamespace {
 public:
  PeerNamespace(const std::string& host, const std::string& peer, int mtu);
  ~PeerNamespace();
  PeerNamespace(const PeerNamespace&) = delete;
  PeerNamespace& operator=(const PeerNamespace&) = delete;
  bool Ready() const { return ready_; }
  // For setns(2) or nsenter --net=.
  std::string Path() const;
  int Shell(const std::string& command) const;
  const std::string& HostName() const { return hostName_; }

 private:
  std::string hostName_, peerName_;
  int pid_ = -1;
  int hold_ = -1;  // closing it ends the holder
  bool ready_ = false;
};

}  // namespace kdgige::test

#define KDGIGE_REQUIRE_NAMESPACE()                             \
  do {                                                         \
    if (!::kdgige::test::NamespaceProblem().empty()) {         \
      GTEST_SKIP() << "needs a network namespace of its own: " \
                   << ::kdgige::test::NamespaceProblem();      \
    }                                                          \
  } while (false)

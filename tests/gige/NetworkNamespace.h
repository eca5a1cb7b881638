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

}  // namespace kdgige::test

#define KDGIGE_REQUIRE_NAMESPACE()                             \
  do {                                                         \
    if (!::kdgige::test::NamespaceProblem().empty()) {         \
      GTEST_SKIP() << "needs a network namespace of its own: " \
                   << ::kdgige::test::NamespaceProblem();      \
    }                                                          \
  } while (false)

// Tests of our GigE Vision device: the host side (DeviceHost.h) with the test's own checks.
#pragma once

#include <gtest/gtest.h>

#include "DeviceHost.h"

namespace kdgev_test {

#define KDGEV_IN_OWN_NAMESPACE()                                       \
  do {                                                                 \
    const std::string why = kdgev_test::EnterOwnNetworkNamespace();    \
    if (!why.empty()) GTEST_SKIP() << "no network namespace: " << why; \
  } while (0)

// Points the device's stream at the receiver after taking control.
inline void StreamTo(GvcpClient& host, const GvspReceiver& receiver) {
  namespace bs = kdgige::protocol::bootstrap;
  ASSERT_EQ(host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  ASSERT_EQ(host.WriteRegs({{bs::StreamRegister(0, bs::kStreamDestinationOffset), kHost},
                            {bs::StreamRegister(0, bs::kStreamPortOffset), receiver.Port()}}),
            0);
}

}  // namespace kdgev_test

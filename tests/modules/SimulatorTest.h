// Fixture for tests over the simulated producer: the producer reset before and after each
// test, a recording log registered, and helpers that open the tree.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <GenTL/GenTL.h>
#include "KdGenericDeviceAccess/KdGenericDeviceAccess.h"
#include "KdSimLoader.h"
#include "KdSimPattern.h"
#include "KdSimRegisters.h"
#include "RecordingLog.h"

namespace kdga_test {

class SimulatorTest : public LoggingTest {
 protected:
  void SetUp() override {
    sim_.Reset();
    LoggingTest::SetUp();
  }
  void TearDown() override {
    LoggingTest::TearDown();
    sim_.Reset();
  }

  // An open system of the simulated producer; the log is cleared afterwards.
  std::shared_ptr<KdGenericDeviceAccess::CSystem> OpenSystem() {
    auto system = std::make_shared<KdGenericDeviceAccess::CSystem>(KDSIM_PRODUCER_PATH);
    EXPECT_TRUE(system->Open());
    log_->Clear();
    return system;
  }

  // The system's interfaces after one update; the log is cleared afterwards.
  KdGenericDeviceAccess::InterfaceList UpdatedInterfaces(KdGenericDeviceAccess::CSystem& system) {
    EXPECT_TRUE(system.UpdateInterfaces(0));
    log_->Clear();
    return system.Interfaces() ? *system.Interfaces() : KdGenericDeviceAccess::InterfaceList{};
  }

  kdsim::Control sim_{KDSIM_PRODUCER_PATH};
};

// The IDs of a module list, in order.
template <typename List>
std::vector<std::string> IDs(const List& list) {
  std::vector<std::string> ids;
  for (const auto& item : list) ids.push_back(item->GetID());
  return ids;
}

}  // namespace kdga_test

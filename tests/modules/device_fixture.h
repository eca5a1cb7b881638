// Fixture for device, data stream, buffer and acquisition tests: opens the module tree of a
// simulated producer (the full one or a variant) down to the level a test needs, and builds
// the exact log lines the library writes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExpectedLines.h"
#include "Polling.h"
#include "SimulatorTest.h"

namespace kdga_test {

namespace kdga = KdGenericDeviceAccess;
using Lines = std::vector<std::string>;

// The lines without the empty-feature-map notices, which depend on the descriptions the
// producer serves rather than on the operation under test.
inline Lines WithoutNotices(Lines lines) {
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& line) {
                               return line.find("No features could be found") != std::string::npos;
                             }),
              lines.end());
  return lines;
}

// One producer's module tree: system, first interface (open), a device and its first stream.
struct ModuleTree {
  std::shared_ptr<kdga::CSystem> system;
  std::shared_ptr<kdga::CInterface> interface;
  std::shared_ptr<kdga::CDevice> device;
  std::shared_ptr<kdga::CDataStream> stream;
};

enum class OpenUpTo { kInterface, kDevice, kStream };

class DeviceTreeTest : public SimulatorTest {
 protected:
  void TearDown() override {
    // The system closes the transport layer, and with it everything below, at the producer.
    tree_ = {};
    if (variant_) variant_->Reset();
    variant_.reset();
    SimulatorTest::TearDown();
  }

  // The control of a variant producer (one that lacks an entry point), reset now and again
  // after the test.
  const kdsim::Control& UseVariant(const std::string& path) {
    variant_ = std::make_unique<kdsim::Control>(path);
    variant_->Reset();
    return *variant_;
  }

  // Opens the tree of `producer` up to `upTo`; the device named `deviceID` is looked up in
  // the interface's list but only opened (read/write control) from kDevice on. The log is
  // cleared afterwards. A test of a variant resets that variant's producer first.
  ModuleTree& OpenTree(OpenUpTo upTo, const std::string& producer = KDSIM_PRODUCER_PATH,
                       const std::string& deviceID = "SimDev0") {
    tree_.system = std::make_shared<kdga::CSystem>(producer);
    EXPECT_TRUE(tree_.system->Open());
    EXPECT_TRUE(tree_.system->UpdateInterfaces(0));
    EXPECT_TRUE(tree_.system->Interfaces() && !tree_.system->Interfaces()->empty());
    if (!tree_.system->Interfaces() || tree_.system->Interfaces()->empty()) return tree_;
    tree_.interface = tree_.system->Interfaces()->front();
    EXPECT_TRUE(tree_.interface->Open());
    EXPECT_TRUE(tree_.interface->UpdateDevices(0));
    for (const auto& device : tree_.interface->Devices()) {
      if (device->GetID() == deviceID) tree_.device = device;
    }
    EXPECT_NE(tree_.device, nullptr) << deviceID;
    if (tree_.device && upTo != OpenUpTo::kInterface) {
      std::int32_t error = -1;
      EXPECT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
      EXPECT_EQ(error, 0);
      if (upTo == OpenUpTo::kStream) {
        EXPECT_FALSE(tree_.device->Datastreams().empty());
        if (!tree_.device->Datastreams().empty()) {
          tree_.stream = tree_.device->Datastreams().front();
          EXPECT_TRUE(tree_.stream->Open());
        }
      }
    }
    log_->Clear();
    return tree_;
  }

  static bool Eventually(const std::function<bool()>& condition) {
    return kdga_test::Eventually(condition);
  }

  ModuleTree tree_;
  std::unique_ptr<kdsim::Control> variant_;
};

}  // namespace kdga_test

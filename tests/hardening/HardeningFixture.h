// Fixture of the hardening tests: the simulated producer reset around each test, a recording
// log, the module tree opened down to the level a test needs, and the exact lines the library
// writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <GenTL/GenTL.h>
#include "ExpectedLines.h"
#include "HostileProducer.h"
#include "KdGenericDeviceAccess/KdGenericDeviceAccess.h"
#include "KdSimLoader.h"
#include "KdSimPattern.h"
#include "KdSimRegisters.h"
#include "Polling.h"
#include "RecordingLog.h"

namespace kdga_test {

namespace kdga = KdGenericDeviceAccess;
using Lines = std::vector<std::string>;

inline std::string NoBufferLine(std::uint32_t handle) {
  return "No buffer could be found for the handle '" + std::to_string(handle) +
         "' in 'CDataStream GetFilledBuffer'.";
}

// How far a tree is opened.
// How far a tree is opened. A listed module is in its parent's list, not opened; from kDevice
// on, the tree's stream is the device's first one (opened from kStream on).
enum class Level {
  kCreated,
  kSystem,
  kInterfaceListed,
  kInterface,
  kDeviceListed,
  kDevice,
  kStream,
  kBuffer
};

// One producer's module tree: system, its first interface, a device, its first stream and one
// announced buffer, each present once its level is reached.
struct Tree {
  std::shared_ptr<kdga::CSystem> system;
  std::shared_ptr<kdga::CInterface> interface;
  std::shared_ptr<kdga::CDevice> device;
  std::shared_ptr<kdga::CDataStream> stream;
  std::shared_ptr<kdga::CBuffer> buffer;
  kdga::BufferList buffers;
  std::shared_ptr<kdga::CEvent> event;  // when a test registers one
};

class HardeningTest : public LoggingTest {
 protected:
  void SetUp() override {
    sim_.Reset();
    LoggingTest::SetUp();
  }
  void TearDown() override {
    tree_ = {};
    LoggingTest::TearDown();
    if (variant_) variant_->Reset();
    variant_.reset();
    sim_.Reset();
  }

  // The control of the producer at `path` (the full one or a variant), reset now and again
  // after the test.
  const kdsim::Control& Producer(const std::string& path) {
    if (path == KDSIM_PRODUCER_PATH) return sim_;
    variant_ = std::make_unique<kdsim::Control>(path);
    variant_->Reset();
    return *variant_;
  }

  // Opens the tree of `producer` up to `level` and clears the log. Returns false (with a test
  // failure) when a step that should work did not.
  bool OpenTree(Level level, const std::string& producer = KDSIM_PRODUCER_PATH,
                const std::string& deviceID = "SimDev0") {
    Producer(producer);
    tree_ = {};
    tree_.system = std::make_shared<kdga::CSystem>(producer);
    bool ok = true;
    const auto step = [&](bool result, const char* what) {
      EXPECT_TRUE(result) << what;
      ok = ok && result;
      return ok;
    };
    if (level >= Level::kSystem && step(tree_.system->Open(), "CSystem Open") &&
        level >= Level::kInterfaceListed &&
        step(tree_.system->UpdateInterfaces(0) && !tree_.system->Interfaces()->empty(),
             "CSystem UpdateInterfaces")) {
      tree_.interface = tree_.system->Interfaces()->front();
      if (level >= Level::kInterface && step(tree_.interface->Open(), "CInterface Open") &&
          level >= Level::kDeviceListed &&
          step(tree_.interface->UpdateDevices(0), "CInterface UpdateDevices")) {
        for (const auto& device : tree_.interface->Devices()) {
          if (device->GetID() == deviceID) tree_.device = device;
        }
        if (step(tree_.device != nullptr, "device listed") && level >= Level::kDevice) {
          std::int32_t error = -1;
          if (step(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error),
                   "CDevice Open") &&
              step(!tree_.device->Datastreams().empty(), "stream")) {
            tree_.stream = tree_.device->Datastreams().front();
            if (level >= Level::kStream && step(tree_.stream->Open(), "CDataStream Open") &&
                level >= Level::kBuffer) {
              tree_.buffer = tree_.stream->CreateBuffer(4096);
              if (step(tree_.buffer != nullptr, "CDataStream CreateBuffer")) {
                tree_.buffers.push_back(tree_.buffer);
              }
            }
          }
        }
      }
    }
    log_->Clear();
    return ok;
  }

  static bool Eventually(const std::function<bool()>& condition) {
    return kdga_test::Eventually(condition);
  }

  kdsim::Control sim_{KDSIM_PRODUCER_PATH};
  HostileProducer hostile_{sim_.Library()};
  std::unique_ptr<kdsim::Control> variant_;
  Tree tree_;
};

}  // namespace kdga_test

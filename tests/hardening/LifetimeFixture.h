// Fixture of the lifetime tests: a private copy of the simulated producer, so that a test sees
// the library load and unload (nothing else in the process holds that copy), and the whole
// module tree opened over it, with events, maps and features that a host would keep.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HardeningFixture.h"

namespace kdga_test {

struct HeldObjects {
  std::shared_ptr<kdga::CEvent> newBufferEvent;  // on the stream
  std::shared_ptr<kdga::CEvent> deviceEvent;     // EVENT_ERROR on the device
  std::shared_ptr<kdga::CFeatureMap> remoteMap;
  std::shared_ptr<kdga::CFeature> gain;         // a writable float
  std::shared_ptr<kdga::CFeature> temperature;  // never cached: every read reaches the port
  std::shared_ptr<kdga::CFeature> pixelFormat;  // an enumeration
};

class LifetimeTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    char pattern[] = "/tmp/kdga-lifetime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    producer_ = directory_ + "/KdSimProducerCopy.cti";
    std::filesystem::copy_file(KDSIM_PRODUCER_PATH, producer_);
  }
  void TearDown() override {
    tree_ = {};
    held_ = {};
    EXPECT_FALSE(ProducerLoaded()) << "the producer stayed loaded after the test";
    std::filesystem::remove_all(directory_);
    LoggingTest::TearDown();
  }

  // Whether the private producer copy is loaded in this process.
  bool ProducerLoaded() const {
    void* handle = dlopen(producer_.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
  }

  static std::shared_ptr<kdga::CFeature> Find(const std::shared_ptr<kdga::CFeatureMap>& map,
                                              const std::string& name) {
    return map ? map->Find(name) : nullptr;
  }

  // The whole tree down to one announced buffer, two events, the remote map and three of its
  // features; the log is cleared afterwards.
  void OpenEverything() {
    tree_.system = std::make_shared<kdga::CSystem>(producer_);
    ASSERT_TRUE(tree_.system->Open());
    ASSERT_TRUE(tree_.system->UpdateInterfaces(0));
    tree_.interface = tree_.system->Interfaces()->front();
    ASSERT_TRUE(tree_.interface->Open());
    ASSERT_TRUE(tree_.interface->UpdateDevices(0));
    tree_.device = tree_.interface->Devices().front();
    std::int32_t error = -1;
    ASSERT_TRUE(tree_.device->Open(GenTL::DEVICE_ACCESS_CONTROL, {}, {}, error));
    tree_.stream = tree_.device->Datastreams().front();
    ASSERT_TRUE(tree_.stream->Open());
    tree_.buffer = tree_.stream->CreateBuffer(4096);
    ASSERT_NE(tree_.buffer, nullptr);
    tree_.buffers = {tree_.buffer};
    held_.newBufferEvent =
        kdga::CEventManager::RegisterEvent(tree_.stream, GenTL::EVENT_NEW_BUFFER);
    ASSERT_NE(held_.newBufferEvent, nullptr);
    held_.deviceEvent = kdga::CEventManager::RegisterEvent(tree_.device, GenTL::EVENT_ERROR);
    ASSERT_NE(held_.deviceEvent, nullptr);
    held_.remoteMap = tree_.device->RemoteFeatureMap();
    held_.gain = Find(held_.remoteMap, "Gain");
    held_.temperature = Find(held_.remoteMap, "DeviceTemperature");
    held_.pixelFormat = Find(held_.remoteMap, "PixelFormat");
    ASSERT_NE(held_.gain, nullptr);
    ASSERT_NE(held_.temperature, nullptr);
    ASSERT_NE(held_.pixelFormat, nullptr);
    log_->Clear();
  }

  std::string directory_;
  std::string producer_;
  Tree tree_;
  HeldObjects held_;
};

}  // namespace kdga_test

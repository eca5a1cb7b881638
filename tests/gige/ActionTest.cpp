// Against a small scripted device on 127.0.0.5: unicast discovery through
// KDGEV_DISCOVERY_ADDRESSES, action commands from the interface module, and the device's
// events on its message channel as remote-device events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <variant>

#include "GevSession.h"
#include "NetworkNamespace.h"
#include "ScriptedGevDevice.h"
#include "protocol/Bootstrap.h"

namespace kdgige::test {
namespace {

using namespace KdGenericDeviceAccess;
namespace bootstrap = protocol::bootstrap;
constexpr std::uint32_t kDevice = 0x7F000005;

// A session whose discovery asks 127.0.0.5 directly: broadcasts do not reach a device bound
// to its own address, only the named address does.
std::unique_ptr<GevSession> NamedSession() {
  setenv("KDGEV_DISCOVERY_ADDRESSES", "127.0.0.5", 1);
  auto session = std::make_unique<GevSession>();
  unsetenv("KDGEV_DISCOVERY_ADDRESSES");
  return session;
}

class GevScripted : public ::testing::Test {
  void SetUp() override {
    KDGIGE_REQUIRE_NAMESPACE();
    ASSERT_EQ(Shell("ip addr replace 127.0.0.5/32 dev lo"), 0);
  }
};

TEST_F(GevScripted, UnicastDiscoveryAndAnActionCommandWithItsAcknowledgement) {
  ScriptedGevDevice device(kDevice, "ACT1", {});
  auto owned = NamedSession();
  GevSession& session = *owned;
  ASSERT_EQ(session.Devices().size(), 1u);
  EXPECT_EQ(session.Devices()[0]->GetSerialNumber(), "ACT1");

  const auto features = session.loopback->FeatureMap();
  ASSERT_TRUE(features);
  const auto set = [&](const char* name, std::int64_t value) {
    const auto f = features->Find(name);
    ASSERT_TRUE(f) << name;
    EXPECT_TRUE(f->SetIntegerValue(value)) << name;
  };
  set("ActionDeviceKey", 0x12345678);
  set("ActionGroupKey", 1);
  set("ActionGroupMask", 0xFF);
  set("ActionScheduledTime", 5000000);
  ASSERT_TRUE(features->Find("ActionCommand")->ExecuteCommand());
  EXPECT_EQ(features->Find("ActionAcknowledgeCount")->GetIntegerValue(), 1);
  const auto action = device.LastAction();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->deviceKey, 0x12345678u);
  EXPECT_EQ(action->groupMask, 0xFFu);
  EXPECT_EQ(action->actionTime, 5000000u);
}

TEST_F(GevScripted, MessageChannelEventsArriveAsRemoteDeviceEvents) {
  ScriptedGevDevice device(kDevice, "EVT1", {{bootstrap::kMessageChannels, 1}});
  auto owned = NamedSession();
  GevSession& session = *owned;
  std::int32_t error = 0;
  ASSERT_TRUE(session.Open("EVT1", DeviceAccess::kExclusive, error)) << error;
  EXPECT_EQ(device.Register(bootstrap::kMessageDestination), 0x7F000001u);  // lo's address
  auto event = CEventManager::RegisterEvent(session.device, EventType::kRemoteDevice);
  ASSERT_TRUE(event);
  ASSERT_TRUE(device.SendEvent(0x9001, {1, 2, 3, 4}));
  for (int i = 0; i < 200 && !event->IsNewEventAvailable(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto data = event->GetEventData(0);
  ASSERT_TRUE(data);
  // The ID as text, "9001", which the library shows as its bytes in hexadecimal pairs.
  EXPECT_EQ(std::get<std::string>(data->ID), "39-30-30-31-00");
  CEventManager::UnregisterEvent(event);
  session.device->Close();
  session.device.reset();
  EXPECT_EQ(device.Register(bootstrap::kMessagePort), 0u);  // released on close
  EXPECT_EQ(device.Register(bootstrap::kControlPrivilege), 0u);
}

}  // namespace
}  // namespace kdgige::test

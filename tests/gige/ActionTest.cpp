// Unicast discovery through KDGEV_DISCOVERY_ADDRESSES and action commands from the interface
// module, against a small scripted device on 127.0.0.5 that answers both.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "GevSession.h"
#include "NetworkNamespace.h"
#include "net/UdpSocket.h"
#include "protocol/Discovery.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"

namespace kdgige::test {
namespace {

using namespace protocol;
constexpr std::uint32_t kDevice = 0x7F000005;

// Answers DISCOVERY and ACTION_CMD until stopped, keeping the last action it got.
class ActionDevice {
 public:
  ActionDevice() {
    socket_.Open({kDevice, kGvcpPort});
    thread_ = std::thread([this] { Serve(); });
  }
  ~ActionDevice() {
    stop_ = true;
    thread_.join();
  }
  std::optional<ActionCommand> Last() {
    std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  void Serve() {
    std::uint8_t in[600];
    while (!stop_) {
      Endpoint from;
      const auto n = socket_.Receive(in, sizeof in, from, std::chrono::milliseconds(50));
      const auto command = n ? DecodeCommand(in, *n) : std::nullopt;
      if (!command) continue;
      std::vector<std::uint8_t> payload;
      if (command->message == Message::kDiscovery) {
        DeviceIdentity identity;
        identity.ip = kDevice;
        identity.manufacturer = "Scripted";
        identity.serial = "ACT1";
        payload = EncodeDiscoveryAck(identity);
      } else if (command->message == Message::kAction) {
        std::lock_guard lock(mutex_);
        last_ = DecodeAction(command->payload, command->payloadSize,
                             (command->flags & kFlagScheduledAction) != 0);
      } else {
        continue;
      }
      const auto ack = EncodeAck(AckOf(command->message), 0, command->requestId, payload);
      socket_.SendTo(from, ack.data(), ack.size());
    }
  }
  UdpSocket socket_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::optional<ActionCommand> last_;
  std::thread thread_;
};

TEST(GevAction, UnicastDiscoveryAndAnActionCommandWithItsAcknowledgement) {
  KDGIGE_REQUIRE_NAMESPACE();
  ASSERT_EQ(Shell("ip addr add 127.0.0.5/32 dev lo"), 0);
  ActionDevice device;
  // Broadcasts do not reach a device bound to its own address: only the named address does.
  setenv("KDGEV_DISCOVERY_ADDRESSES", "127.0.0.5", 1);
  GevSession session;
  unsetenv("KDGEV_DISCOVERY_ADDRESSES");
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
  const auto action = device.Last();
  ASSERT_TRUE(action);
  EXPECT_EQ(action->deviceKey, 0x12345678u);
  EXPECT_EQ(action->groupMask, 0xFFu);
  EXPECT_EQ(action->actionTime, 5000000u);
}

}  // namespace
}  // namespace kdgige::test

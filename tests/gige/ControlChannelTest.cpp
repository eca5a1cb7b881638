// The GVCP control channel against a scripted device on loopback: status codes, PENDING_ACK,
// retries, stale answers, and memory access split to the protocol's sizes.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "NetworkNamespace.h"
#include "control/ControlChannel.h"
#include "control/StatusErrors.h"
#include "net/UdpSocket.h"
#include "ports/RemoteDescription.h"
#include "protocol/GvcpHeader.h"
#include "protocol/GvcpMessages.h"
#include "protocol/GvcpStatus.h"

namespace kdgige {
namespace {

using namespace protocol;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kLoopback = 0x7F000001;

// Answers each command it receives with the next step of its script; a step may send
// nothing (silence) or several datagrams, an empty one standing for a pause of 250 ms.
class ScriptedDevice {
 public:
  using Step = std::function<std::vector<Bytes>(const GvcpCommand&)>;
  explicit ScriptedDevice(std::vector<Step> script) : script_(std::move(script)) {
    socket_.Open({kLoopback, 0});
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedDevice() { thread_.join(); }
  Endpoint Address() const { return socket_.Local(); }
  // The payloads of the commands received so far.
  std::vector<Bytes> Payloads() {
    std::lock_guard lock(mutex_);
    return payloads_;
  }

 private:
  void Serve() {
    std::uint8_t in[1024];
    for (const auto& step : script_) {
      Endpoint from;
      const auto n = socket_.Receive(in, sizeof in, from, std::chrono::milliseconds(3000));
      if (!n) return;
      const auto command = DecodeCommand(in, *n);
      if (!command) return;
      {
        std::lock_guard lock(mutex_);
        payloads_.emplace_back(command->payload, command->payload + command->payloadSize);
      }
      for (const auto& reply : step(*command)) {
        if (reply.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!reply.empty()) socket_.SendTo(from, reply.data(), reply.size());
      }
    }
  }
  std::vector<Step> script_;
  std::mutex mutex_;
  std::vector<Bytes> payloads_;
  UdpSocket socket_;
  std::thread thread_;
};

Bytes Ack(const GvcpCommand& c, std::uint16_t status, const Bytes& payload) {
  return EncodeAck(AckOf(c.message), status, c.requestId, payload);
}

ScriptedDevice::Step Register(std::uint32_t value, std::uint16_t status = kStatusSuccess) {
  return [=](const GvcpCommand& c) {
    return std::vector<Bytes>{Ack(c, status, EncodeReadRegAck({value}))};
  };
}

ScriptedDevice::Step Silence() {
  return [](const GvcpCommand&) { return std::vector<Bytes>{}; };
}

struct Channel {
  explicit Channel(const ScriptedDevice& device) {
    channel.Open(kLoopback, device.Address());
    channel.SetTiming({std::chrono::milliseconds(100), 2});
  }
  ControlChannel channel;
};

class ControlChannelTest : public ::testing::Test {
  void SetUp() override { KDGIGE_REQUIRE_NAMESPACE(); }
};

TEST_F(ControlChannelTest, ErrorStatusesBecomeTheirGenTLErrors) {
  ScriptedDevice device(
      {Register(0, kStatusAccessDenied), Register(0, kStatusInvalidAddress), Register(7)});
  Channel c(device);
  std::uint32_t value = 0;
  EXPECT_EQ(c.channel.ReadRegister(0x0A00, value), GenTL::GC_ERR_ACCESS_DENIED);
  EXPECT_EQ(c.channel.ReadRegister(0x0A00, value), GenTL::GC_ERR_INVALID_ADDRESS);
  EXPECT_EQ(c.channel.ReadRegister(0x0A00, value), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(value, 7u);

  const std::pair<std::uint16_t, GenTL::GC_ERROR> table[] = {
      {kStatusWriteProtect, GenTL::GC_ERR_ACCESS_DENIED},
      {kStatusBadAlignment, GenTL::GC_ERR_INVALID_ADDRESS},
      {kStatusBusy, GenTL::GC_ERR_BUSY},
      {kStatusNotImplemented, GenTL::GC_ERR_NOT_IMPLEMENTED},
      {kStatusInvalidParameter, GenTL::GC_ERR_INVALID_PARAMETER},
      {0x8ABC, GenTL::GC_ERR_ERROR},
  };
  for (const auto& [status, error] : table) EXPECT_EQ(ToGenTLError(status), error) << status;
}

TEST_F(ControlChannelTest, PendingAckExtendsTheWaitRetriesCoverSilence) {
  ScriptedDevice device({
      [](const GvcpCommand& c) {
        // Busy for a while: longer than the 100 ms timeout, announced first.
        return std::vector<Bytes>{
            EncodeAck(Message::kPendingAck, 0, c.requestId, EncodePendingAck(400)), Bytes{},
            Ack(c, kStatusSuccess, EncodeWriteAck(1))};
      },
      Silence(),
      [](const GvcpCommand& c) {
        // A late answer to another request first: it must not count as this one's.
        return std::vector<Bytes>{
            EncodeAck(Message::kReadRegAck, 0, static_cast<std::uint16_t>(c.requestId - 1),
                      EncodeReadRegAck({1})),
            Ack(c, kStatusSuccess, EncodeReadRegAck({2}))};
      },
      Silence(),
      Silence(),
      Silence(),
  });
  Channel c(device);
  EXPECT_EQ(c.channel.WriteRegister(0x0A00, 2), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(c.channel.PendingAcks(), 1u);
  EXPECT_EQ(c.channel.Retries(), 0u);  // the device said it needed longer: no command resent
  std::uint32_t value = 0;
  EXPECT_EQ(c.channel.ReadRegister(0x0A00, value), GenTL::GC_ERR_SUCCESS);  // on the retry
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(c.channel.Retries(), 1u);
  EXPECT_EQ(c.channel.ReadRegister(0x0A00, value), GenTL::GC_ERR_TIMEOUT);  // 1 + 2 retries
  EXPECT_EQ(c.channel.Retries(), 3u);
}

TEST_F(ControlChannelTest, MemoryIsReadInProtocolSizedAlignedPieces) {
  const auto memory = [](const GvcpCommand& c) {
    const auto read = DecodeReadMem(c.payload, c.payloadSize);
    MemoryData data{read->address, Bytes(read->count)};
    for (std::size_t i = 0; i < data.data.size(); ++i) {
      data.data[i] = static_cast<std::uint8_t>(read->address + i);
    }
    return std::vector<Bytes>{Ack(c, kStatusSuccess, EncodeMemoryData(data))};
  };
  ScriptedDevice device({memory, memory, memory});
  Channel c(device);
  Bytes data(1000);
  ASSERT_EQ(c.channel.Read(0x10000, data.data(), data.size()), GenTL::GC_ERR_SUCCESS);
  EXPECT_EQ(data[999], static_cast<std::uint8_t>(0x10000 + 999));
  std::uint8_t three[3] = {};
  ASSERT_EQ(c.channel.Read(0x102, three, 3), GenTL::GC_ERR_SUCCESS);  // one aligned word pair
  EXPECT_EQ(three[0], 0x02);
  EXPECT_EQ(three[2], 0x04);
  const auto payloads = device.Payloads();
  ASSERT_EQ(payloads.size(), 3u);
  EXPECT_EQ(DecodeReadMem(payloads[0].data(), 8)->count, kMaxMemoryBytes);
  EXPECT_EQ(DecodeReadMem(payloads[1].data(), 8)->count, 1000 - kMaxMemoryBytes);
  EXPECT_EQ(DecodeReadMem(payloads[2].data(), 8)->address, 0x100u);
  EXPECT_EQ(c.channel.Read(0xFFFFFFFE, data.data(), 4), GenTL::GC_ERR_INVALID_ADDRESS);
}

TEST(DescriptionUrl, LocalFileAndOtherSchemes) {
  auto url = ParseDescriptionUrl("Local:Camera.zip;8000000;1C00?SchemaVersion=1.1.0");
  EXPECT_EQ(url.scheme, GenTL::URL_SCHEME_LOCAL);
  EXPECT_EQ(url.fileName, "Camera.zip");
  EXPECT_EQ(url.address, 0x8000000u);
  EXPECT_EQ(url.size, 0x1C00u);
  EXPECT_EQ(url.schemaMinor, 1u);
  url = ParseDescriptionUrl("file:///opt/cam/Device.xml");
  EXPECT_EQ(url.scheme, GenTL::URL_SCHEME_FILE);
  EXPECT_EQ(url.fileName, "/opt/cam/Device.xml");
  for (const char* other : {"http://example.invalid/cam.xml", "Local:a.xml;10", "Local:a.xml;x;10",
                            "Local:a.xml;10;0", ""}) {
    EXPECT_EQ(ParseDescriptionUrl(other).scheme, -1) << other;
  }
}

}  // namespace
}  // namespace kdgige

// Error events of the producer against our own device, through the library's public event
// API: control of the device lost, and a stream's frames given up or its socket short of
// buffer, each heard within the host's timeout without polling a counter.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include <GenTL/GenTL.h>

#include "GevDevice.h"
#include "GevSession.h"
#include "NetworkNamespace.h"

namespace kdgige::test {
namespace {

using namespace KdGenericDeviceAccess;
using Clock = std::chrono::steady_clock;

constexpr const char* kSerial = "KDGEV0001";
constexpr auto kHostTimeout = std::chrono::seconds(5);

struct HeardError {
  std::int32_t code = 0;
  std::string text;
};

// The library hands an event's text over as its bytes in hexadecimal, "41-42-00".
std::string FromHex(const std::string& hex) {
  std::string text;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 3) {
    const char c = static_cast<char>(std::strtoul(hex.substr(at, 2).c_str(), nullptr, 16));
    if (c == '\0') break;
    text += c;
  }
  return text;
}

// The first error the event delivers within the host's timeout, taken as a host would: asking
// now and then, each fetch given a short wait.
std::optional<HeardError> NextError(CEvent& event) {
  const auto deadline = Clock::now() + kHostTimeout;
  while (Clock::now() < deadline) {
    if (const auto data = event.GetEventData(100)) {
      HeardError heard;
      if (const auto* code = std::get_if<std::int32_t>(&data->ID)) heard.code = *code;
      if (const auto* hex = std::get_if<std::string>(&data->Data)) heard.text = FromHex(*hex);
      return heard;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

class OursErrorEventTest : public ::testing::Test {
 protected:
  void SetUp() override { KDGIGE_REQUIRE_NAMESPACE(); }
  void TearDown() override {
    session_.reset();
    if (device_) device_->Stop();
  }
  void StartDevice(const device::DeviceOptions& options) {
    device_ = std::make_unique<device::GevDevice>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(error)) << error;
  }
  GevSession& Open() {
    session_ = std::make_unique<GevSession>();
    std::int32_t error = 0;
    EXPECT_TRUE(session_->Open(kSerial, DeviceAccess::kControl, error)) << "GenTL error " << error;
    return *session_;
  }
  static device::DeviceOptions Options() {
    device::DeviceOptions o;
    o.address = "127.0.0.2";
    o.width = 64;
    o.height = 48;
    o.frameRate = 100;
    o.heartbeatTimeoutMs = 300;
    return o;
  }

  std::unique_ptr<device::GevDevice> device_;
  std::unique_ptr<GevSession> session_;
};

struct ControlLossCase {
  const char* name;
  std::chrono::milliseconds silence;  // 0: for good
  std::int32_t code;
};

void PrintTo(const ControlLossCase& c, std::ostream* out) {
  *out << c.name;
}

class OursControlLossTest : public OursErrorEventTest,
                            public ::testing::WithParamInterface<ControlLossCase> {};

// A device that stops answering, and one that answers again after it dropped our control for
// want of heartbeats: each is one control-lost error on the device, and only one.
TEST_P(OursControlLossTest, ControlLostIsAnErrorEventOnTheDevice) {
  StartDevice(Options());
  auto& session = Open();
  ASSERT_TRUE(session.device);
  auto event = CEventManager::RegisterEvent(session.device, EventType::kError);
  ASSERT_TRUE(event);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // beats that keep control
  EXPECT_FALSE(event->IsNewEventAvailable());

  device_->SetControlSilent(true);
  if (GetParam().silence.count() > 0) {
    std::this_thread::sleep_for(GetParam().silence);
    device_->SetControlSilent(false);
  }
  const auto heard = NextError(*event);
  ASSERT_TRUE(heard) << "no error event within the host's timeout";
  EXPECT_EQ(heard->code, GetParam().code);
  EXPECT_NE(heard->text.find("control of the device KdGev-KDGEV0001 at 127.0.0.2 is lost"),
            std::string::npos)
      << heard->text;
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_FALSE(event->IsNewEventAvailable()) << "the loss was said more than once";
  CEventManager::UnregisterEvent(event);
  device_->SetControlSilent(false);  // the close's writes are refused at once, not waited out
}

// 500 ms of silence outlasts the device's 300 ms heartbeat timeout but not the producer's four
// attempts of 200 ms: the read that is answered finds control gone.
INSTANTIATE_TEST_SUITE_P(
    Losses, OursControlLossTest,
    ::testing::Values(ControlLossCase{"GoneSilent", std::chrono::milliseconds(0),
                                      GenTL::GC_ERR_TIMEOUT},
                      ControlLossCase{"ControlExpired", std::chrono::milliseconds(500),
                                      GenTL::GC_ERR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

struct StreamErrorCase {
  const char* name;
  std::uint32_t width, height;
  double bufferShare;  // of the payload size, per buffer
  bool queue;          // the buffers queued for the acquisition
  std::int32_t code;
  const char* says;
};

void PrintTo(const StreamErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class OursStreamErrorTest : public OursErrorEventTest,
                            public ::testing::WithParamInterface<StreamErrorCase> {};

TEST_P(OursStreamErrorTest, StreamTroubleIsAnErrorEventOnTheStream) {
  const auto& c = GetParam();
  auto options = Options();
  options.width = c.width;
  options.height = c.height;
  StartDevice(options);
  auto& session = Open();
  ASSERT_TRUE(session.device);
  auto stream = session.device->Datastreams().at(0);
  ASSERT_TRUE(stream->Open());
  auto event = CEventManager::RegisterEvent(stream, EventType::kError);
  ASSERT_TRUE(event);
  const auto payload = stream->GetPayloadSize();
  BufferList buffers;
  for (int i = 0; i < 2; ++i) {
    buffers.push_back(stream->CreateBuffer(static_cast<std::uint32_t>(payload * c.bufferShare)));
    if (c.queue) buffers.back()->Queue();
  }
  ASSERT_TRUE(stream->StartAcquisition());
  if (StreamCounter(*stream, "GevStreamSocketBufferSize") >= static_cast<std::int64_t>(payload) &&
      std::string(c.says).find("receive buffer") != std::string::npos) {
    stream->StopAcquisition();
    GTEST_SKIP() << "net.core.rmem_max holds a whole frame here";
  }
  session.Remote("AcquisitionStart")->ExecuteCommand();
  // Frames held open for their resends can leave a later frame without a buffer first.
  auto heard = NextError(*event);
  for (int other = 0; other < 16 && heard && heard->code != c.code; ++other) {
    heard = NextError(*event);
  }
  session.Remote("AcquisitionStop")->ExecuteCommand();
  stream->StopAcquisition();
  ASSERT_TRUE(heard) << "no error event within the host's timeout";
  EXPECT_EQ(heard->code, c.code);
  EXPECT_NE(heard->text.find(c.says), std::string::npos) << heard->text;
  CEventManager::UnregisterEvent(event);
  stream->DiscardAllBuffers();
  for (const auto& b : buffers) stream->RevokeBuffer(b);
  stream->Close();
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, OursStreamErrorTest,
    ::testing::Values(
        // Half the payload fits: every frame is delivered incomplete.
        StreamErrorCase{"FrameGivenUp", 64, 48, 0.5, true, GenTL::GC_ERR_IO, "is given up"},
        StreamErrorCase{"NoBufferQueued", 64, 48, 1, false, GenTL::GC_ERR_RESOURCE_EXHAUSTED,
                        "no buffer was queued"},
        StreamErrorCase{"SocketBufferShort", 4096, 4096, 1, true, GenTL::GC_ERR_RESOURCE_EXHAUSTED,
                        "bytes of receive buffer"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kdgige::test

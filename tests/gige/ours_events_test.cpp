// Error events of the producer against our own device, through the library's public event
// API: control of the device lost, and a stream's frames given up or its socket short of
// buffer, or its receiving failing, each heard within the host's timeout without polling a
// counter.
#include <gtest/gtest.h>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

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
    event_.reset();
    buffers_.clear();
    stream_.reset();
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
  // The device's stream opened with an error event registered and two buffers of `share` of
  // the payload size, queued when `queue`.
  void OpenErrorStream(CDevice& device, double share, bool queue) {
    stream_ = device.Datastreams().at(0);
    ASSERT_TRUE(stream_->Open());
    event_ = CEventManager::RegisterEvent(stream_, EventType::kError);
    ASSERT_TRUE(event_);
    const auto payload = stream_->GetPayloadSize();
    for (int i = 0; i < 2; ++i) {
      buffers_.push_back(stream_->CreateBuffer(static_cast<std::uint32_t>(payload * share)));
      if (queue) buffers_.back()->Queue();
    }
  }
  void CloseErrorStream() {
    CEventManager::UnregisterEvent(event_);
    stream_->DiscardAllBuffers();
    for (const auto& b : buffers_) stream_->RevokeBuffer(b);
    stream_->Close();
  }

  std::unique_ptr<device::GevDevice> device_;
  std::unique_ptr<GevSession> session_;
  std::shared_ptr<CDataStream> stream_;
  std::shared_ptr<CEvent> event_;
  BufferList buffers_;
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
  ASSERT_NO_FATAL_FAILURE(OpenErrorStream(*session.device, c.bufferShare, c.queue));
  auto& stream = stream_;
  auto& event = event_;
  const auto payload = stream->GetPayloadSize();
  ASSERT_TRUE(stream->StartAcquisition());
  if (StreamCounter(*stream, "GevStreamSocketBufferSize") >= static_cast<std::int64_t>(payload) &&
      std::string(c.says).find("receive buffer") != std::string::npos) {
    stream->StopAcquisition();
    GTEST_SKIP() << "net.core.rmem_max holds a whole frame here";
  }
  session.Remote("AcquisitionStart")->ExecuteCommand();
  // One trouble may bring another first: with frames 10 ms apart, the third leader finds no
  // buffer before the first frame's trailer grace ran out and gave it up.
  auto heard = NextError(*event);
  for (int others = 0; heard && heard->code != c.code && others < 100; ++others) {
    heard = NextError(*event);
  }
  session.Remote("AcquisitionStop")->ExecuteCommand();
  stream->StopAcquisition();
  ASSERT_TRUE(heard) << "no error event within the host's timeout";
  EXPECT_EQ(heard->code, c.code);
  EXPECT_NE(heard->text.find(c.says), std::string::npos) << heard->text;
  CloseErrorStream();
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

// Makes the system calls `calls` fail with `error` in the calling thread and the threads it
// starts from now on (a stream's receiver), where their second argument is at least
// `leastSecond` (poll's descriptor count: the receiver's poll watches two or three, the control
// channel's one). A receive path that breaks, with no hook in the producer.
bool FailCallsInThisThread(const std::vector<int>& calls, std::uint32_t leastSecond, int error) {
  std::vector<sock_filter> code{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  // A match jumps past the other calls' tests and the allow that ends them.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(calls[i]),
                            static_cast<unsigned char>(calls.size() - i), 0));
  }
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])));
  code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, leastSecond, 0, 1));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)));
  code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

struct ReceiveFailureCase {
  const char* name;
  std::vector<int> calls;
  std::uint32_t leastSecond;
  int error;
  const char* ring;  // KDGEV_PACKET_RING
  const char* says;  // null: transient, no error at all
};

void PrintTo(const ReceiveFailureCase& c, std::ostream* out) {
  *out << c.name;
}

class OursReceiveFailureTest : public OursErrorEventTest,
                               public ::testing::WithParamInterface<ReceiveFailureCase> {};

// A receive path that fails for good is one GC_ERR_IO on the stream naming the call, said once,
// and the receiver then costs next to no CPU; a transient error is no error.
TEST_P(OursReceiveFailureTest, AFailingReceiveIsOneErrorEventOnTheStream) {
  const auto& c = GetParam();
  StartDevice(Options());
  auto& session = Open();
  ASSERT_TRUE(session.device);
  ASSERT_NO_FATAL_FAILURE(OpenErrorStream(*session.device, 1, true));
  auto& stream = stream_;
  auto& event = event_;
  setenv("KDGEV_PACKET_RING", c.ring, 1);
  bool filtered = false, started = false;
  std::thread([&] {
    filtered = FailCallsInThisThread(c.calls, c.leastSecond, c.error);
    started = filtered && stream->StartAcquisition();
  }).join();
  ASSERT_TRUE(filtered) << "seccomp is needed for this test";
  ASSERT_TRUE(started);
  session.Remote("AcquisitionStart")->ExecuteCommand();
  const auto heard = c.says ? NextError(*event) : std::nullopt;
  const double before = ProcessSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double busy = ProcessSeconds() - before;
  const bool again = event->IsNewEventAvailable();
  session.Remote("AcquisitionStop")->ExecuteCommand();
  stream->StopAcquisition();
  unsetenv("KDGEV_PACKET_RING");  // read by the receiver's thread as it begins
  if (c.says) {
    ASSERT_TRUE(heard) << "no error event within the host's timeout";
    EXPECT_EQ(heard->code, GenTL::GC_ERR_IO);
    EXPECT_NE(heard->text.find("the receiver of Stream0 fails: "), std::string::npos)
        << heard->text;
    EXPECT_NE(heard->text.find(c.says), std::string::npos) << heard->text;
    EXPECT_FALSE(again) << "the failure was said more than once";
    EXPECT_LT(busy, 0.5) << "the receiver spins on its failure";
  } else {
    const auto said = again ? NextError(*event) : std::nullopt;
    EXPECT_FALSE(said) << "a transient error was reported: " << said->text;
  }
  CloseErrorStream();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, OursReceiveFailureTest,
    ::testing::Values(
        ReceiveFailureCase{
            "RecvmmsgFails", {SYS_recvmmsg}, 0, ENOMEM, "0", "recvmmsg: Cannot allocate memory"},
        ReceiveFailureCase{"PollFailsOnTheSocket",
                           {SYS_poll, SYS_ppoll},
                           2,
                           EINVAL,
                           "0",
                           "poll: Invalid argument"},
        ReceiveFailureCase{
            "PollFailsOnTheRing", {SYS_poll, SYS_ppoll}, 2, EINVAL, "1", "poll: Invalid argument"},
        ReceiveFailureCase{"RecvmmsgInterrupted", {SYS_recvmmsg}, 0, EINTR, "0", nullptr},
        ReceiveFailureCase{"RecvmmsgFindsNothing", {SYS_recvmmsg}, 0, EAGAIN, "0", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kdgige::test

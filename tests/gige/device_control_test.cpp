// Our device's control channel through raw GVCP: discovery, registers and memory with their
// error statuses, control privilege and its heartbeat, the description, slow and silent
// control. Every test in a network namespace of its own.
#include <algorithm>
#include <thread>

#include "Description.h"
#include "DeviceRegisters.h"
#include "DeviceTestSupport.h"
#include "protocol/Bootstrap.h"
#include "protocol/Discovery.h"
#include "protocol/GvcpStatus.h"

using namespace kdgev_test;
namespace bs = kdgige::protocol::bootstrap;
namespace reg = kdgige::device::registers;

namespace {

// Holds the device of one test. A test enters its namespace before Run, because the device's
// sockets belong to the namespace they are opened in.
class DeviceControl : public ::testing::Test {
 protected:
  // Uses ASSERT, which returns from this method alone; callers wrap it in ASSERT_NO_FATAL_FAILURE
  // so that the test stops too when the device did not start.
  void Run(DeviceOptions options = TestOptions()) {
    device_.reset();  // first: its port is the new one's
    device_ = std::make_unique<GevDevice>(options);
    std::string error;
    ASSERT_TRUE(device_->Start(error)) << error;
  }
  std::unique_ptr<GevDevice> device_;
};

// A macro and not a function, so that a fatal failure returns from the test body itself. With no
// arguments Run falls back to TestOptions().
#define START(...)          \
  KDGEV_IN_OWN_NAMESPACE(); \
  ASSERT_NO_FATAL_FAILURE(Run(__VA_ARGS__))

TEST_F(DeviceControl, AnswersDiscoveryUnicastAndByEitherBroadcast) {
  START();
  for (const std::uint32_t to : {kDevice, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    GvcpClient host;
    const auto answer = host.Request(proto::Message::kDiscovery, {}, 1000,
                                     proto::kFlagAckRequired | proto::kFlagAllowBroadcastAck,
                                     Endpoint{to, proto::kGvcpPort});
    ASSERT_TRUE(answer) << proto::Ipv4Text(to);
    EXPECT_EQ(answer->message, proto::Message::kDiscoveryAck);
    // Even when asked by broadcast, the device answers from its own address, which is how a host
    // learns where to send what follows.
    EXPECT_EQ(host.lastFrom.address, kDevice);
    const auto identity = proto::DecodeDiscoveryAck(answer->payload.data(), answer->payload.size());
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->ip, kDevice);
    EXPECT_EQ(identity->serial, "KDGEV0001");
    EXPECT_EQ(identity->model, "KdGevDevice");
    EXPECT_EQ(identity->mac, 0x024B44000001u);
  }
  // Only discovery is answered on a broadcast address.
  GvcpClient host;
  EXPECT_FALSE(host.Request(proto::Message::kReadReg, proto::EncodeReadReg({0}), 200,
                            proto::kFlagAckRequired, Endpoint{0xFFFFFFFF, proto::kGvcpPort}));
}

TEST_F(DeviceControl, ReadsSeveralRegistersAndNamesEachError) {
  START();
  GvcpClient host;
  // One READREG carries four addresses, and the values come back in the order asked. The payload
  // size is 64 x 48 = 3072, one byte per pixel.
  const auto values =
      host.ReadRegs({bs::kVersion, bs::kStreamChannels, bs::kCurrentIp, reg::kPayloadSize});
  ASSERT_TRUE(values);
  EXPECT_EQ(*values, (std::vector<std::uint32_t>{0x00020000, 1, kDevice, 64 * 48}));

  struct Case {
    const char* what;
    proto::Message message;
    Bytes payload;
    std::uint16_t status;
  };
  // These run before this host takes control, which the "write without control" case depends on.
  // In the first case address 0 is valid and 0x0A02 is not a multiple of four: one bad address
  // fails the whole request.
  const Case cases[] = {
      {"misaligned read", proto::Message::kReadReg, proto::EncodeReadReg({0, 0x0A02}),
       proto::kStatusBadAlignment},
      {"read outside", proto::Message::kReadReg, proto::EncodeReadReg({0x00300000}),
       proto::kStatusInvalidAddress},
      {"memory outside", proto::Message::kReadMem, proto::EncodeReadMem({0x00020000, 32}),
       proto::kStatusInvalidAddress},
      {"write without control", proto::Message::kWriteReg,
       proto::EncodeWriteReg({{reg::kWidth, 8}}), proto::kStatusAccessDenied},
      {"not implemented", proto::Message::kForceIp, Bytes(56), proto::kStatusNotImplemented},
  };
  for (const auto& c : cases) {
    const auto answer = host.Request(c.message, c.payload);
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->status, c.status) << c.what << ": " << proto::StatusName(answer->status);
  }

  // Control is taken now so that the next writes get past the privilege check and show the error
  // of the register itself.
  ASSERT_EQ(host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  EXPECT_EQ(host.WriteReg(bs::kVersion, 1), proto::kStatusWriteProtect);
  // One above the largest width, 4096.
  EXPECT_EQ(host.WriteReg(reg::kWidth, 4097), proto::kStatusInvalidParameter);
  // Several writes stop at the first that fails; the acknowledgement says which.
  const auto answer =
      host.Request(proto::Message::kWriteReg,
                   proto::EncodeWriteReg(
                       {{reg::kWidth, 32}, {reg::kPixelFormat, 0x12345678}, {reg::kHeight, 8}}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, proto::kStatusInvalidParameter);
  // The index counts from 0, so 1 names the pixel format and also tells that one write was done
  // before it.
  EXPECT_EQ(proto::DecodeWriteAck(answer->payload.data(), answer->payload.size()), 1);
  // The width written before the failure stays, the height after it was not reached: 32 x 48 =
  // 1536 bytes of payload.
  EXPECT_EQ(host.ReadRegs({reg::kWidth, reg::kHeight, reg::kPayloadSize}),
            (std::vector<std::uint32_t>{32, 48, 32 * 48}));
}

TEST_F(DeviceControl, RefusesASecondControllerAndReleasesOnHeartbeatExpiry) {
  START();
  // Two clients stand for two hosts; the device has to tell them apart although they run in one
  // process.
  GvcpClient first, second;
  ASSERT_EQ(first.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  ASSERT_EQ(first.WriteReg(bs::kHeartbeatTimeout, 500), 0);
  EXPECT_EQ(second.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl),
            proto::kStatusAccessDenied);
  EXPECT_EQ(second.ReadReg(bs::kControlPrivilege), bs::kPrivilegeControl);  // may read
  // The controlling host may raise its own privilege from control to exclusive without releasing
  // it first.
  ASSERT_EQ(first.WriteReg(bs::kControlPrivilege, bs::kPrivilegeExclusive), 0);
  std::uint16_t status = 0;
  EXPECT_FALSE(second.ReadRegs({bs::kVersion}, &status));
  EXPECT_EQ(status, proto::kStatusAccessDenied);  // exclusive: not even reads

  // Heartbeats keep control past the timeout ...
  for (int i = 0; i < 6; ++i) {
    // Six pauses of 100 ms add up to more than the 500 ms timeout while each gap stays well below
    // it, so control survives only if a read restarts the timer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(first.ReadReg(bs::kControlPrivilege), bs::kPrivilegeExclusive);
  }
  // ... silence loses it, and the next host takes it.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  // The device object is asked directly, so no request from the first host can act as a heartbeat
  // here.
  EXPECT_FALSE(device_->Controller());
  EXPECT_EQ(device_->Statistics().heartbeatExpiries, 1u);
  EXPECT_EQ(second.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  // The former controller has no rights left: the second host holds control now, and the write is
  // refused like any other host's.
  EXPECT_EQ(first.WriteReg(reg::kWidth, 16), proto::kStatusAccessDenied);
  // Releasing by writing 0.
  EXPECT_EQ(second.WriteReg(bs::kControlPrivilege, 0), 0);
  // Succeeds at once, without waiting for a heartbeat to expire, because the second host gave
  // control up itself.
  EXPECT_EQ(first.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
}

TEST_F(DeviceControl, ServesItsDescriptionAtTheFirstUrlPlainAndZipped) {
  for (const bool zipped : {false, true}) {
    SCOPED_TRACE(zipped ? "zipped" : "plain");
    // The namespace is entered on the first pass and kept for the second, where Run replaces the
    // device.
    if (!zipped) KDGEV_IN_OWN_NAMESPACE();
    DeviceOptions options = TestOptions();
    options.zippedDescription = zipped;
    ASSERT_NO_FATAL_FAILURE(Run(options));
    GvcpClient host;
    const auto urlBytes = host.ReadMem(bs::kFirstUrl, bs::kUrlSize);
    ASSERT_TRUE(urlBytes);
    // The string ends at the first zero byte of the URL register block.
    const std::string url(reinterpret_cast<const char*>(urlBytes->data()));
    const std::string prefix = zipped ? "Local:KdGevDevice.zip;" : "Local:KdGevDevice.xml;";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    unsigned address = 0;
    unsigned long size = 0;
    // After the file name come address and length, both hexadecimal without 0x and parted by a
    // semicolon. Both must convert, hence 2.
    ASSERT_EQ(std::sscanf(url.c_str() + prefix.size(), "%x;%lx", &address, &size), 2) << url;
    EXPECT_EQ(address, reg::kDescriptionBase);
    const auto file = host.ReadMem(address, size);
    ASSERT_TRUE(file);
    const std::string xml = DescriptionXml("KdGevDevice", "KdGev");
    if (zipped) {
      // The signature that opens a ZIP local file header.
      EXPECT_EQ(Bytes(file->begin(), file->begin() + 4), (Bytes{'P', 'K', 3, 4}));
      // Compared byte for byte, so zipping the same text twice must give the same bytes; anything
      // variable in the archive, such as the current time, would break this.
      EXPECT_EQ(*file, ZippedDescription(xml));
    } else {
      EXPECT_EQ(std::string(file->begin(), file->end()), xml);
    }
    // The quotes are part of the search, so a longer name that merely contains the feature's name
    // does not count.
    for (const char* feature :
         {"\"Width\"", "\"PixelFormat\"", "\"AcquisitionStart\"", "\"PayloadSize\"",
          "\"GevSCPSPacketSize\"", "\"TriggerSoftware\""}) {
      EXPECT_NE(xml.find(feature), std::string::npos) << feature;
    }
  }
}

TEST_F(DeviceControl, WritesMemoryWordByWord) {
  START();
  GvcpClient host;
  ASSERT_EQ(host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  // Sixteen bytes are four whole registers: eleven letters and five zeros that end the name.
  Bytes name(16, 0);
  std::memcpy(name.data(), "left camera", 11);
  const auto answer =
      host.Request(proto::Message::kWriteMem, proto::EncodeMemoryData({bs::kUserName, name}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 0);
  // For WRITEMEM the acknowledgement counts bytes, here all 16, where WRITEREG gives the index of
  // a register.
  EXPECT_EQ(proto::DecodeWriteAck(answer->payload.data(), answer->payload.size()), 16);
  const auto discovery = host.Request(proto::Message::kDiscovery, {});
  ASSERT_TRUE(discovery);
  EXPECT_EQ(
      proto::DecodeDiscoveryAck(discovery->payload.data(), discovery->payload.size())->userName,
      "left camera");
  // Past the user name lies read-only memory: the words before it are written, then it stops.
  const auto refused = host.Request(proto::Message::kWriteMem,
                                    proto::EncodeMemoryData({bs::kUserName + 12, Bytes(8, 'x')}));
  ASSERT_TRUE(refused);
  // Twelve bytes into the 16-byte name leaves room for one word. The first four bytes are stored,
  // the next four hit the read-only word, and the acknowledgement reports 4.
  EXPECT_EQ(refused->status, proto::kStatusWriteProtect);
  EXPECT_EQ(proto::DecodeWriteAck(refused->payload.data(), refused->payload.size()), 4);
}

TEST_F(DeviceControl, SendsPendingAckForSlowWritesWhenTheHostAsks) {
  DeviceOptions options = TestOptions();
  // Each write to a feature register such as the width takes 400 ms, longer than the 200 ms the
  // first request waits.
  options.slowWriteMs = 400;
  START(options);
  GvcpClient host;
  ASSERT_EQ(host.WriteReg(bs::kControlPrivilege, bs::kPrivilegeControl), 0);
  EXPECT_EQ(host.ReadReg(bs::kPendingTimeout), 500u);
  EXPECT_TRUE(host.ReadReg(bs::kGvcpCapability) & bs::kCapPendingAck);
  // Without PENDING_ACK enabled a short timeout sees nothing; the write still happens.
  EXPECT_FALSE(
      host.Request(proto::Message::kWriteReg, proto::EncodeWriteReg({{reg::kWidth, 16}}), 200));
  // With the 200 ms already waited this makes 700 ms, enough for the 400 ms write to finish before
  // the width is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(host.ReadReg(reg::kWidth), 16u);
  EXPECT_EQ(host.pendingAcks, 0);

  // From here on the host has asked for PENDING_ACK, so the device announces the slow write and
  // the real acknowledgement follows it.
  ASSERT_EQ(host.WriteReg(bs::kGvcpConfiguration, bs::kConfigPendingAck), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(host.WriteReg(reg::kWidth, 24), 0);
  // Ten milliseconds of slack below the 400 ms delay. The bound shows that the result came after
  // the write and not with the announcement.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(390));
  EXPECT_EQ(host.pendingAcks, 1);
  // Bootstrap writes are fast.
  EXPECT_EQ(host.WriteReg(bs::kHeartbeatTimeout, 5000), 0);
  // Unchanged although PENDING_ACK is still enabled, so the heartbeat write caused no
  // announcement.
  EXPECT_EQ(host.pendingAcks, 1);
}

TEST_F(DeviceControl, SlowAndSilentControlChannels) {
  {
    // The inner scope closes the first client's socket before the second device is started.
    DeviceOptions options = TestOptions();
    options.faults.controlDelayMs = 250;
    START(options);
    GvcpClient host;
    // Gives up after 100 ms while the answer needs 250 ms.
    EXPECT_FALSE(host.Request(proto::Message::kReadReg, proto::EncodeReadReg({0}), 100));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.ReadReg(bs::kVersion), 0x00020000u);
    // An answer to the request given up above would be due about 150 ms from here, too early for
    // this bound.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
  }
  DeviceOptions options = TestOptions();
  options.faults.silentControl = true;
  // Run alone, since the test is already in its namespace from START above.
  ASSERT_NO_FATAL_FAILURE(Run(options));
  GvcpClient host;
  EXPECT_FALSE(host.Request(proto::Message::kReadReg, proto::EncodeReadReg({0}), 300));
  // Silence covers register access but not discovery: a host still finds this device and then gets
  // no answer from it.
  EXPECT_TRUE(host.Request(proto::Message::kDiscovery, {}));
}

}  // namespace

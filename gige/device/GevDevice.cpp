#include "GevDevice.h"

#include "Description.h"
#include "DeviceRegisters.h"
#include "Pattern.h"
#include "protocol/Bootstrap.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
namespace reg = registers;

constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kLoopbackBroadcast = 0x7FFFFFFF;
constexpr std::uint32_t kLimitedBroadcast = 0xFFFFFFFF;
constexpr std::uint64_t kTicksPerSecond = 1000000000;
constexpr std::uint32_t kCapabilities =
    bs::kCapUserName | bs::kCapSerialNumber | bs::kCapHeartbeatDisable |
    bs::kCapMultipleOperations | bs::kCapWriteMem | bs::kCapPacketResend | bs::kCapPendingAck |
    bs::kCapAction | bs::kCapEvent | bs::kCapEventData;
constexpr std::uint32_t kGvspSourcePortAndLegacyIds = 0xC0000000;
constexpr std::uint32_t kMessageTimeoutMs = 300;
constexpr std::uint32_t kMessageRetries = 2;

bool IsLoopback(std::uint32_t address) {
  return (address & 0xFF000000) == kLoopbackNet;
}

}  // namespace

GevDevice::GevDevice(DeviceOptions options)
    : options_(std::move(options)),
      faults_(options_.faults),
      silentControl_(options_.faults.silentControl) {}

GevDevice::~GevDevice() {
  Stop();
}

bool GevDevice::Start(std::string& error) {
  const auto address = ParseIpv4(options_.address);
  if (!address) {
    error = "not an IPv4 address: " + options_.address;
    return false;
  }
  address_ = *address;
  if (options_.broadcast.empty()) {
    broadcast_ = IsLoopback(address_) ? kLoopbackBroadcast : 0;
  } else if (options_.broadcast != "none") {
    const auto broadcast = ParseIpv4(options_.broadcast);
    if (!broadcast) {
      error = "not an IPv4 address: " + options_.broadcast;
      return false;
    }
    broadcast_ = *broadcast;
  }
  if (!BytesPerPixel(options_.pixelFormat)) {
    error = "pixel format not offered";
    return false;
  }
  control_ = UdpSocket::Bind({address_, options_.port}, false, error);
  if (!control_.Valid()) return false;
  // Hosts discover by the subnet's broadcast and by the limited one: listen to both.
  if (options_.broadcast != "none") {
    for (const std::uint32_t address : {broadcast_, kLimitedBroadcast}) {
      if (address == 0) continue;
      broadcastSockets_.push_back(UdpSocket::Bind({address, options_.port}, true, error));
      if (!broadcastSockets_.back().Valid()) return false;
    }
  }
  stream_ = UdpSocket::Bind({address_, 0}, false, error);
  if (!stream_.Valid()) return false;
  stream_.GrowSendBuffer();
  message_ = UdpSocket::Bind({address_, 0}, false, error);
  if (!message_.Valid()) return false;
  frameSender_ = std::make_unique<GvspSender>(stream_, &halting_);
  resendSender_ = std::make_unique<GvspSender>(stream_);
  timestampZero_ = Clock::now();
  nextBlock_ = options_.firstBlockId;
  InitializeRegisters();
  controlThread_ = std::thread(&GevDevice::ControlLoop, this);
  streamThread_ = std::thread(&GevDevice::StreamLoop, this);
  return true;
}

void GevDevice::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  halting_ = true;
  wake_.notify_all();
  if (controlThread_.joinable()) controlThread_.join();
  if (streamThread_.joinable()) streamThread_.join();
}

void GevDevice::InitializeRegisters() {
  auto& r = registers_;
  r.Set(bs::kVersion, 0x00020000);
  r.Set(bs::kDeviceMode, 0x80000001);  // big-endian, transmitter, UTF-8
  r.Set(bs::kMacHigh, static_cast<std::uint32_t>(options_.mac >> 32) & 0xFFFF);
  r.Set(bs::kMacLow, static_cast<std::uint32_t>(options_.mac));
  r.Set(bs::kSupportedIpConfig, 0x80000007);  // persistent, DHCP, link-local
  r.Set(bs::kCurrentIpConfig, 0x00000005);    // persistent, link-local
  r.Set(bs::kCurrentIp, address_);
  r.Set(bs::kCurrentSubnet, IsLoopback(address_) ? 0xFF000000 : 0xFFFFFF00);
  r.SetText(bs::kManufacturerName, options_.manufacturer, 32);
  r.SetText(bs::kModelName, options_.model, 32);
  r.SetText(bs::kDeviceVersion, options_.version, 32);
  r.SetText(bs::kManufacturerInfo, "test device", 48);
  r.SetText(bs::kSerialNumber, options_.serial, 16);
  r.SetText(bs::kUserName, options_.userName, 16);
  r.Set(bs::kNetworkInterfaces, 1);
  r.Set(bs::kMessageChannels, 1);
  r.Set(bs::kStreamChannels, 1);
  r.Set(bs::kActionSignals, 1);
  r.Set(bs::kActiveLinks, 1);
  r.Set(bs::kGvspCapability, kGvspSourcePortAndLegacyIds);
  r.Set(bs::kGvcpCapability, kCapabilities);
  r.Set(bs::kHeartbeatTimeout, options_.heartbeatTimeoutMs);
  r.Set(bs::kTimestampFrequencyHigh, 0);
  r.Set(bs::kTimestampFrequencyLow, static_cast<std::uint32_t>(kTicksPerSecond));
  r.Set(bs::kGvcpConfiguration, options_.extendedIds ? bs::kConfigExtendedIds : 0);
  r.Set(bs::kPendingTimeout, options_.slowWriteMs + 100);
  r.Set(bs::kMessageTimeout, kMessageTimeoutMs);
  r.Set(bs::kMessageRetries, kMessageRetries);
  r.Set(bs::kMessageSourcePort, message_.Local().port);
  r.Set(bs::StreamRegister(0, bs::kStreamPacketSizeOffset), options_.packetSize & 0xFFFF);
  r.Set(bs::StreamRegister(0, bs::kStreamSourcePortOffset), stream_.Local().port);

  r.Set(reg::kWidth, options_.width);
  r.Set(reg::kHeight, options_.height);
  r.Set(reg::kPixelFormat, options_.pixelFormat);
  r.Set(reg::kWidthMax, options_.maxWidth);
  r.Set(reg::kEventSelector, reg::kExposureEndEventId);
  r.Set(reg::kComponentEnable, 1);  // Intensity, selected
  r.Set(reg::kHeightMax, options_.maxHeight);
  UpdatePayloadSize();

  const std::string xml = DescriptionXml(options_.model, options_.manufacturer);
  std::vector<std::uint8_t> bytes(xml.begin(), xml.end());
  if (options_.zippedDescription) bytes = ZippedDescription(xml);
  registers_.ResizeDescription(bytes.size());
  registers_.SetBytes(reg::kDescriptionBase, bytes.data(), bytes.size());
  r.SetText(bs::kFirstUrl,
            DescriptionUrl(options_.zippedDescription, reg::kDescriptionBase, bytes.size()),
            bs::kUrlSize);
}

protocol::DeviceIdentity GevDevice::Identity() const {
  std::uint8_t bytes[protocol::kDiscoveryAckSize];
  registers_.Read(0, sizeof bytes, bytes);
  return *protocol::DecodeDiscoveryAck(bytes, sizeof bytes);
}

std::uint64_t GevDevice::Timestamp(Clock::time_point at) const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(at - timestampZero_).count());
}

Endpoint GevDevice::Control() const {
  return {address_, options_.port};
}

DeviceStatistics GevDevice::Statistics() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return statistics_;
}

std::uint32_t GevDevice::Register(std::uint32_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return registers_.Get(address);
}

std::optional<Endpoint> GevDevice::Controller() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return controller_;
}

}  // namespace kdgige::device

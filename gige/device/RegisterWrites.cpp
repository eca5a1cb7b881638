// What writing each register does. Every handler runs under mutex_ and returns a GVCP status.
#include <algorithm>

#include "DeviceRegisters.h"
#include "GevDevice.h"
#include "Pattern.h"
#include "protocol/Bootstrap.h"
#include "protocol/GvcpStatus.h"

namespace kdgige::device {
namespace {

namespace bs = protocol::bootstrap;
namespace reg = registers;

constexpr std::uint32_t kMinHeartbeatMs = 100;
constexpr std::uint32_t kMinPacketSize = 64;
constexpr std::uint32_t kConfigurationBits = bs::kConfigHeartbeatDisable |
                                             bs::kConfigExtendedStatus | bs::kConfigPendingAck |
                                             bs::kConfigExtendedIds;
constexpr unsigned kMaxPendingTriggers = 16;

constexpr std::uint32_t Stream(std::uint32_t offset) {
  return bs::StreamRegister(0, offset);
}

}  // namespace

const GevDevice::WritableRegister GevDevice::kWritable[] = {
    {bs::kUserName, bs::kUserName + 12, &GevDevice::WriteStored},
    {bs::kHeartbeatTimeout, bs::kHeartbeatTimeout, &GevDevice::WriteHeartbeat},
    {bs::kTimestampControl, bs::kTimestampControl, &GevDevice::WriteTimestampControl},
    {bs::kGvcpConfiguration, bs::kGvcpConfiguration, &GevDevice::WriteGvcpConfiguration},
    {bs::kControlPrivilege, bs::kControlPrivilege, &GevDevice::WritePrivilege},
    {bs::kActionDeviceKey, bs::kActionDeviceKey, &GevDevice::WriteActionDeviceKey},
    {bs::kMessagePort, bs::kMessagePort, &GevDevice::WritePort},
    {bs::kMessageDestination, bs::kMessageRetries, &GevDevice::WriteStored},
    {Stream(bs::kStreamPortOffset), Stream(bs::kStreamPortOffset), &GevDevice::WritePort},
    {Stream(bs::kStreamPacketSizeOffset), Stream(bs::kStreamPacketSizeOffset),
     &GevDevice::WritePacketSize},
    {Stream(bs::kStreamPacketDelayOffset), Stream(bs::kStreamPacketDelayOffset),
     &GevDevice::WriteStored},
    {Stream(bs::kStreamDestinationOffset), Stream(bs::kStreamDestinationOffset),
     &GevDevice::WriteStored},
    {Stream(bs::kStreamConfigurationOffset), Stream(bs::kStreamConfigurationOffset),
     &GevDevice::WriteStored},
    {reg::kActionGroupKey, reg::kActionGroupMask, &GevDevice::WriteStored},
    {reg::kWidth, reg::kPixelFormat, &GevDevice::WriteGeometry},
    {reg::kAcquisitionStart, reg::kAcquisitionStop, &GevDevice::WriteAcquisition},
    {reg::kTriggerMode, reg::kTriggerMode, &GevDevice::WriteChoice},
    {reg::kTriggerSoftware, reg::kTriggerSoftware, &GevDevice::WriteTriggerSoftware},
    {reg::kTriggerSource, reg::kTriggerSource, &GevDevice::WriteChoice},
    {reg::kAcquisitionMode, reg::kAcquisitionMode, &GevDevice::WriteChoice},
    {reg::kTriggerSelector, reg::kTriggerSelector, &GevDevice::WriteChoice},
    {reg::kChunkModeActive, reg::kChunkModeActive, &GevDevice::WriteChoice},
    {reg::kEventSelector, reg::kEventNotification, &GevDevice::WriteChoice},
    {reg::kComponentSelector, reg::kComponentEnable, &GevDevice::WriteComponent},
};

std::uint16_t GevDevice::WriteRegister(std::uint32_t address, std::uint32_t value,
                                       const Endpoint& from) {
  if (address % 4 != 0) return protocol::kStatusBadAlignment;
  // Anyone may ask for control; everything else needs it.
  if (address != bs::kControlPrivilege && !Allowed(from, true)) {
    return protocol::kStatusAccessDenied;
  }
  for (const auto& entry : kWritable) {
    if (address >= entry.first && address <= entry.last) {
      return (this->*entry.apply)(address, value, from);
    }
  }
  std::uint8_t probe[4];
  return registers_.Read(address, 4, probe) ? protocol::kStatusWriteProtect
                                            : protocol::kStatusInvalidAddress;
}

std::uint16_t GevDevice::WriteStored(std::uint32_t address, std::uint32_t value, const Endpoint&) {
  registers_.Set(address, value);
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WritePrivilege(std::uint32_t address, std::uint32_t value,
                                        const Endpoint& from) {
  const std::uint32_t access = value & (bs::kPrivilegeExclusive | bs::kPrivilegeControl);
  if (controller_ && !(*controller_ == from)) return protocol::kStatusAccessDenied;
  if (access == 0) {
    if (controller_) ReleaseControl();
    return protocol::kStatusSuccess;
  }
  controller_ = from;
  lastHeard_ = Clock::now();
  registers_.Set(address, access);
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteHeartbeat(std::uint32_t address, std::uint32_t value,
                                        const Endpoint&) {
  if (value < kMinHeartbeatMs) return protocol::kStatusInvalidParameter;
  registers_.Set(address, value);
  lastHeard_ = Clock::now();
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteTimestampControl(std::uint32_t, std::uint32_t value,
                                               const Endpoint&) {
  const auto now = Clock::now();
  if (value & 0x1) timestampZero_ = now;
  if (value & 0x2) {
    const std::uint64_t ticks = Timestamp(now);
    registers_.Set(bs::kTimestampValueHigh, static_cast<std::uint32_t>(ticks >> 32));
    registers_.Set(bs::kTimestampValueLow, static_cast<std::uint32_t>(ticks));
  }
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteGvcpConfiguration(std::uint32_t address, std::uint32_t value,
                                                const Endpoint&) {
  if (acquiring_ && ((value ^ registers_.Get(address)) & bs::kConfigExtendedIds)) {
    return protocol::kStatusBusy;
  }
  registers_.Set(address, value & kConfigurationBits);
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WritePort(std::uint32_t address, std::uint32_t value, const Endpoint&) {
  registers_.Set(address, value & 0xFFFF);
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WritePacketSize(std::uint32_t address, std::uint32_t value,
                                         const Endpoint&) {
  const std::uint32_t size = value & bs::kPacketSizeMask;
  if (size < kMinPacketSize) return protocol::kStatusInvalidParameter;
  const bool dontFragment = (value & bs::kPacketSizeDoNotFragment) != 0;
  if (acquiring_ && size != (registers_.Get(address) & bs::kPacketSizeMask)) {
    return protocol::kStatusBusy;
  }
  registers_.Set(address, value & ~bs::kPacketSizeFireTest);
  if (value & bs::kPacketSizeFireTest) SendTestPacket(size, dontFragment);
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteActionDeviceKey(std::uint32_t, std::uint32_t value, const Endpoint&) {
  actionDeviceKey_ = value;  // write-only: reads give 0
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteGeometry(std::uint32_t address, std::uint32_t value,
                                       const Endpoint&) {
  if (acquiring_) return protocol::kStatusBusy;
  const std::uint32_t maxWidth = registers_.Get(reg::kWidthMax);
  const std::uint32_t maxHeight = registers_.Get(reg::kHeightMax);
  const auto fits = [](std::uint32_t size, std::uint32_t offset, std::uint32_t max) {
    return size >= 1 && size <= max && offset <= max - size;
  };
  const std::uint32_t width = address == reg::kWidth ? value : registers_.Get(reg::kWidth);
  const std::uint32_t height = address == reg::kHeight ? value : registers_.Get(reg::kHeight);
  const std::uint32_t x = address == reg::kOffsetX ? value : registers_.Get(reg::kOffsetX);
  const std::uint32_t y = address == reg::kOffsetY ? value : registers_.Get(reg::kOffsetY);
  const bool valid = address == reg::kPixelFormat
                         ? BytesPerPixel(value).has_value()
                         : fits(width, x, maxWidth) && fits(height, y, maxHeight);
  if (!valid) return protocol::kStatusInvalidParameter;
  registers_.Set(address, value);
  UpdatePayloadSize();
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteChoice(std::uint32_t address, std::uint32_t value, const Endpoint&) {
  const std::uint32_t limit = address == reg::kTriggerSelector ? 0
                              : address == reg::kEventSelector ? reg::kExposureEndEventId
                                                               : 1;
  if (address == reg::kEventSelector && value != reg::kExposureEndEventId) {
    return protocol::kStatusInvalidParameter;
  }
  if (value > limit) return protocol::kStatusInvalidParameter;
  const bool shapesFrames = address == reg::kAcquisitionMode || address == reg::kChunkModeActive;
  if (acquiring_ && shapesFrames) return protocol::kStatusBusy;
  registers_.Set(address, value);
  if (address == reg::kChunkModeActive) UpdatePayloadSize();
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteAcquisition(std::uint32_t address, std::uint32_t value,
                                          const Endpoint&) {
  if (value == 0) return protocol::kStatusSuccess;
  const bool start = address == reg::kAcquisitionStart;
  if (start && !acquiring_) {
    if (!layout_) {
      auto layout = DescribeLayout();
      std::size_t largest = layout->imageSize;
      for (const auto& part : layout->parts) {
        largest = std::max(largest, static_cast<std::size_t>(part.info.length));
      }
      layout->pattern = PatternBuffer(largest);
      layout_ = std::move(layout);
    }
    pendingTriggers_ = 0;
    nextFrame_ = Clock::now();
  }
  acquiring_ = start;
  wake_.notify_all();
  return protocol::kStatusSuccess;
}

std::uint16_t GevDevice::WriteTriggerSoftware(std::uint32_t, std::uint32_t value, const Endpoint&) {
  if (value != 0 && registers_.Get(reg::kTriggerSource) == reg::kTriggerSourceSoftware) {
    FireTrigger();
  }
  return protocol::kStatusSuccess;
}

void GevDevice::FireTrigger() {
  if (!acquiring_ || registers_.Get(reg::kTriggerMode) == 0) return;
  if (pendingTriggers_ < kMaxPendingTriggers) ++pendingTriggers_;
  wake_.notify_all();
}

std::size_t GevDevice::ImageSize() const {
  return std::size_t{registers_.Get(reg::kWidth)} * registers_.Get(reg::kHeight) *
         BytesPerPixel(registers_.Get(reg::kPixelFormat)).value_or(1);
}

std::shared_ptr<FrameLayout> GevDevice::DescribeLayout() const {
  auto layout = std::make_shared<FrameLayout>();
  protocol::ImageInfo& image = layout->image;
  image.pixelFormat = registers_.Get(reg::kPixelFormat);
  image.width = registers_.Get(reg::kWidth);
  image.height = registers_.Get(reg::kHeight);
  image.offsetX = registers_.Get(reg::kOffsetX);
  image.offsetY = registers_.Get(reg::kOffsetY);
  layout->imageSize = ImageSize();
  if (!componentEnabled_[reg::kComponentRange]) {
    layout->chunks = registers_.Get(reg::kChunkModeActive) != 0;
    return layout;
  }
  const auto part = [&](std::uint32_t component, std::uint16_t dataType, std::uint32_t format,
                        std::size_t size) {
    LayoutPart p;
    p.component = component;
    p.info.dataType = dataType;
    p.info.length = size;
    p.info.image = image;
    p.info.image.pixelFormat = format;
    layout->parts.push_back(p);
  };
  if (componentEnabled_[reg::kComponentIntensity]) {
    part(reg::kComponentIntensity, reg::kPart2DImage, image.pixelFormat, layout->imageSize);
  }
  part(reg::kComponentRange, reg::kPart3DImage, reg::kRangePixelFormat,
       std::size_t{image.width} * image.height * 2);
  return layout;
}

void GevDevice::UpdatePayloadSize() {
  registers_.Set(reg::kPayloadSize, static_cast<std::uint32_t>(DescribeLayout()->PayloadSize()));
  layout_.reset();
}

std::uint16_t GevDevice::WriteComponent(std::uint32_t address, std::uint32_t value,
                                        const Endpoint&) {
  if (value > 1) return protocol::kStatusInvalidParameter;
  if (address == reg::kComponentSelector) {
    registers_.Set(address, value);
    registers_.Set(reg::kComponentEnable, componentEnabled_[value] ? 1 : 0);
    return protocol::kStatusSuccess;
  }
  if (acquiring_) return protocol::kStatusBusy;
  const std::uint32_t selected = registers_.Get(reg::kComponentSelector);
  auto enabled = componentEnabled_;
  enabled[selected] = value != 0;
  if (!enabled[0] && !enabled[1]) return protocol::kStatusInvalidParameter;  // one stays on
  componentEnabled_ = enabled;
  registers_.Set(address, value);
  UpdatePayloadSize();
  return protocol::kStatusSuccess;
}

void GevDevice::SendTestPacket(std::uint32_t packetSize, bool dontFragment) {
  const auto destination = StreamDestination();
  if (!destination || packetSize <= protocol::kIpUdpHeaderSize) return;
  std::vector<std::uint8_t> packet(packetSize - protocol::kIpUdpHeaderSize);
  protocol::GvspPacket header;
  header.format = protocol::PacketFormat::kPayload;
  protocol::WriteGvspHeader(header, packet.data());
  stream_.SetDontFragment(dontFragment);
  stream_.SendTo(packet.data(), packet.size(), *destination);
  stream_.SetDontFragment(false);
}

}  // namespace kdgige::device

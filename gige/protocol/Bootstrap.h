// The bootstrap registers every GigE Vision device has at fixed addresses, and their bits.
#pragma once

#include <cstdint>

namespace kdgige::protocol::bootstrap {

// Up to kUserName the addresses equal the field offsets in the 248-byte discovery acknowledgement;
// Discovery.cpp doesn't use these names, so the two must be kept in step by hand.
constexpr std::uint32_t kVersion = 0x0000;
constexpr std::uint32_t kDeviceMode = 0x0004;
// The MAC's top 16 bits sit in the low half of this word; the other 32 fill kMacLow.
constexpr std::uint32_t kMacHigh = 0x0008;
constexpr std::uint32_t kMacLow = 0x000C;
constexpr std::uint32_t kSupportedIpConfig = 0x0010;
constexpr std::uint32_t kCurrentIpConfig = 0x0014;
// Each address takes the last 4 bytes of a 16-byte slot, hence the steps of 0x10 to the subnet and
// gateway.
constexpr std::uint32_t kCurrentIp = 0x0024;
constexpr std::uint32_t kCurrentSubnet = 0x0034;
constexpr std::uint32_t kCurrentGateway = 0x0044;
// The distance to the next text is the field's width: 0x68 - 0x48 gives 32 bytes.
constexpr std::uint32_t kManufacturerName = 0x0048;
constexpr std::uint32_t kModelName = 0x0068;
constexpr std::uint32_t kDeviceVersion = 0x0088;
constexpr std::uint32_t kManufacturerInfo = 0x00A8;
constexpr std::uint32_t kSerialNumber = 0x00D8;
constexpr std::uint32_t kUserName = 0x00E8;
constexpr std::uint32_t kFirstUrl = 0x0200;
constexpr std::uint32_t kSecondUrl = 0x0400;
// In bytes: 0x0200 + 512 = 0x0400, so the first URL's field ends where the second begins.
constexpr std::uint32_t kUrlSize = 512;
constexpr std::uint32_t kNetworkInterfaces = 0x0600;
constexpr std::uint32_t kMessageChannels = 0x0900;
constexpr std::uint32_t kStreamChannels = 0x0904;
constexpr std::uint32_t kActionSignals = 0x0908;
constexpr std::uint32_t kActionDeviceKey = 0x090C;
constexpr std::uint32_t kActiveLinks = 0x0910;
constexpr std::uint32_t kGvspCapability = 0x092C;
constexpr std::uint32_t kMessageCapability = 0x0930;
// The kCap masks below test this word; the kConfig masks belong to kGvcpConfiguration instead.
constexpr std::uint32_t kGvcpCapability = 0x0934;
constexpr std::uint32_t kHeartbeatTimeout = 0x0938;
constexpr std::uint32_t kTimestampFrequencyHigh = 0x093C;
constexpr std::uint32_t kTimestampFrequencyLow = 0x0940;
constexpr std::uint32_t kTimestampControl = 0x0944;  // bit 0 resets, bit 1 latches
// Latch through kTimestampControl before reading the two halves, or they may belong to different
// moments.
constexpr std::uint32_t kTimestampValueHigh = 0x0948;
constexpr std::uint32_t kTimestampValueLow = 0x094C;
constexpr std::uint32_t kDiscoveryAckDelay = 0x0950;
constexpr std::uint32_t kGvcpConfiguration = 0x0954;
constexpr std::uint32_t kPendingTimeout = 0x0958;
constexpr std::uint32_t kControlPrivilege = 0x0A00;
constexpr std::uint32_t kMessagePort = 0x0B00;
constexpr std::uint32_t kMessageDestination = 0x0B10;
constexpr std::uint32_t kMessageTimeout = 0x0B14;
constexpr std::uint32_t kMessageRetries = 0x0B18;
constexpr std::uint32_t kMessageSourcePort = 0x0B1C;

// Stream channel n's registers: kStreamChannelBase + n * kStreamChannelStride + offset.
constexpr std::uint32_t kStreamChannelBase = 0x0D00;
constexpr std::uint32_t kStreamChannelStride = 0x40;
constexpr std::uint32_t kStreamPortOffset = 0x00;           // SCP: host port
constexpr std::uint32_t kStreamPacketSizeOffset = 0x04;     // SCPS
constexpr std::uint32_t kStreamPacketDelayOffset = 0x08;    // SCPD
constexpr std::uint32_t kStreamDestinationOffset = 0x18;    // SCDA
constexpr std::uint32_t kStreamSourcePortOffset = 0x1C;     // SCSP
constexpr std::uint32_t kStreamCapabilityOffset = 0x20;     // SCC
constexpr std::uint32_t kStreamConfigurationOffset = 0x24;  // SCCFG

// Channel 1's packet size register is 0x0D00 + 1 * 0x40 + 0x04 = 0x0D44. Neither argument is
// checked: an offset of 0x40 or more lands in the next channel's registers.
constexpr std::uint32_t StreamRegister(std::uint32_t channel, std::uint32_t offset) {
  return kStreamChannelBase + channel * kStreamChannelStride + offset;
}

// Control channel privilege.
constexpr std::uint32_t kPrivilegeExclusive = 0x1;
constexpr std::uint32_t kPrivilegeControl = 0x2;
constexpr std::uint32_t kPrivilegeSwitchoverEnable = 0x4;

// GVCP capability.
constexpr std::uint32_t kCapMultipleOperations = 1u << 0;  // READREG/WRITEREG with several
constexpr std::uint32_t kCapWriteMem = 1u << 1;
constexpr std::uint32_t kCapPacketResend = 1u << 2;
constexpr std::uint32_t kCapEvent = 1u << 3;
constexpr std::uint32_t kCapEventData = 1u << 4;
constexpr std::uint32_t kCapPendingAck = 1u << 5;
constexpr std::uint32_t kCapAction = 1u << 6;
constexpr std::uint32_t kCapScheduledAction = 1u << 14;
constexpr std::uint32_t kCapExtendedStatus2 = 1u << 13;
constexpr std::uint32_t kCapHeartbeatDisable = 1u << 29;
constexpr std::uint32_t kCapSerialNumber = 1u << 30;
// The shifted one must be unsigned, since bit 31 doesn't fit a positive 32-bit int.
constexpr std::uint32_t kCapUserName = 1u << 31;

// GVCP configuration.
constexpr std::uint32_t kConfigHeartbeatDisable = 1u << 0;
constexpr std::uint32_t kConfigExtendedStatus = 1u << 1;
constexpr std::uint32_t kConfigExtendedIds = 1u << 3;  // 64-bit block IDs on every channel
// Bit positions differ from the capability word's, where pending acknowledgement is bit 5, so a
// kCap mask can't be reused here.
constexpr std::uint32_t kConfigPendingAck = 1u << 2;

// SCPS: packet size in the low 16 bits, flags above.
constexpr std::uint32_t kPacketSizeMask = 0xFFFF;
constexpr std::uint32_t kPacketSizeFireTest = 1u << 31;
// The flags share the register with the size, so both go in one write: 1500 bytes unfragmented is
// 0x40000000 | 0x05DC = 0x400005DC.
constexpr std::uint32_t kPacketSizeDoNotFragment = 1u << 30;

}  // namespace kdgige::protocol::bootstrap

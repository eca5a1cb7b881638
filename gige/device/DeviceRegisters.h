// The device's own registers beside the bootstrap ones: the feature registers its description
// points at, the description's place in memory, and the action and event numbers.
#pragma once

#include <cstdint>

namespace kdgige::device::registers {

constexpr std::uint32_t kFeatureBase = 0x10000;
constexpr std::uint32_t kWidth = 0x10000;
constexpr std::uint32_t kHeight = 0x10004;
constexpr std::uint32_t kOffsetX = 0x10008;
constexpr std::uint32_t kOffsetY = 0x1000C;
constexpr std::uint32_t kPixelFormat = 0x10010;
constexpr std::uint32_t kPayloadSize = 0x10014;
constexpr std::uint32_t kAcquisitionStart = 0x10018;
constexpr std::uint32_t kAcquisitionStop = 0x1001C;
constexpr std::uint32_t kTriggerMode = 0x10020;
constexpr std::uint32_t kTriggerSoftware = 0x10024;
constexpr std::uint32_t kTriggerSource = 0x10028;
constexpr std::uint32_t kWidthMax = 0x1002C;
constexpr std::uint32_t kHeightMax = 0x10030;
constexpr std::uint32_t kAcquisitionMode = 0x10034;
constexpr std::uint32_t kTriggerSelector = 0x10038;
constexpr std::uint32_t kChunkModeActive = 0x1003C;
constexpr std::uint32_t kEventSelector = 0x10040;
constexpr std::uint32_t kEventNotification = 0x10044;
// Multi-part: the component the enable register shows, and its enable.
constexpr std::uint32_t kComponentSelector = 0x10048;
constexpr std::uint32_t kComponentEnable = 0x1004C;
constexpr std::uint32_t kFeatureEnd = 0x10080;

constexpr std::uint32_t kComponentIntensity = 0;
constexpr std::uint32_t kComponentRange = 1;
constexpr std::uint32_t kComponents = 2;
constexpr std::uint32_t kRangePixelFormat = 0x011000B8;  // Coord3D_C16
constexpr std::uint16_t kPart2DImage = 0x0001;
constexpr std::uint16_t kPart3DImage = 0x0005;

// The one event: ExposureEnd, after each frame's packets, as EVENTDATA whose data is the
// frame's timestamp and block ID (8 bytes each, big-endian).
constexpr std::uint16_t kExposureEndEventId = 0x9001;

// Chunks, when ChunkModeActive: the image is itself the first chunk, then the timestamp and
// the frame's block ID, each as [data][ID][length] big-endian.
constexpr std::uint32_t kImageChunkId = 0x4B470001;
constexpr std::uint32_t kTimestampChunkId = 0x4B470002;
constexpr std::uint32_t kFrameIdChunkId = 0x4B470003;
constexpr std::uint32_t kChunkLayoutId = 1;

// The description (plain or zipped) in readable memory.
constexpr std::uint32_t kDescriptionBase = 0x100000;
constexpr std::uint32_t kDescriptionMaxSize = 0x100000;

// Action signal 0: its group key and mask (the device key is a bootstrap register).
constexpr std::uint32_t kActionGroupKey = 0x9800;
constexpr std::uint32_t kActionGroupMask = 0x9804;

// Trigger sources and acquisition modes as the registers hold them.
constexpr std::uint32_t kTriggerSourceSoftware = 0;
constexpr std::uint32_t kTriggerSourceAction0 = 1;
constexpr std::uint32_t kAcquisitionContinuous = 0;
constexpr std::uint32_t kAcquisitionSingleFrame = 1;

}  // namespace kdgige::device::registers

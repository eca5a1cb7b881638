/// @file
/// Named GenTL values for the numbers a host hands through the library to the producer and
/// reads back from it. Each name is the standard's without its prefix: DEVICE_ACCESS_EXCLUSIVE
/// is DeviceAccess::kExclusive, EVENT_NEW_BUFFER is EventType::kNewBuffer, GC_ERR_TIMEOUT is
/// GenTLError::kTimeout. A producer may define values beyond these; they pass unchanged.
#pragma once

#include <cstdint>

namespace KdGenericDeviceAccess {

/// Access modes for CDevice::Open (DEVICE_ACCESS_FLAGS).
namespace DeviceAccess {
inline constexpr std::int32_t kUnknown = 0;
inline constexpr std::int32_t kNone = 1;
inline constexpr std::int32_t kReadOnly = 2;
inline constexpr std::int32_t kControl = 3;
inline constexpr std::int32_t kExclusive = 4;
}  // namespace DeviceAccess

/// What CDevice::GetAccessStatus reports (DEVICE_ACCESS_STATUS).
namespace DeviceAccessStatus {
inline constexpr std::int32_t kUnknown = 0;
inline constexpr std::int32_t kReadWrite = 1;
inline constexpr std::int32_t kReadOnly = 2;
inline constexpr std::int32_t kNoAccess = 3;
inline constexpr std::int32_t kBusy = 4;
inline constexpr std::int32_t kOpenReadWrite = 5;
inline constexpr std::int32_t kOpenReadOnly = 6;
}  // namespace DeviceAccessStatus

/// Event types for CEventManager::RegisterEvent and CEvent::EventType (EVENT_TYPE).
namespace EventType {
inline constexpr std::int32_t kError = 0;
inline constexpr std::int32_t kNewBuffer = 1;
inline constexpr std::int32_t kFeatureInvalidate = 2;
inline constexpr std::int32_t kFeatureChange = 3;
inline constexpr std::int32_t kRemoteDevice = 4;
inline constexpr std::int32_t kModule = 5;
inline constexpr std::int32_t kCustomId = 1000;  ///< first producer-specific type
}  // namespace EventType

/// Info commands for CBuffer::GetCustomInfoSize and GetCustomInfoData (BUFFER_INFO_CMD).
namespace BufferInfo {
inline constexpr std::int32_t kBase = 0;
inline constexpr std::int32_t kSize = 1;
inline constexpr std::int32_t kUserPtr = 2;
inline constexpr std::int32_t kTimestamp = 3;
inline constexpr std::int32_t kNewData = 4;
inline constexpr std::int32_t kIsQueued = 5;
inline constexpr std::int32_t kIsAcquiring = 6;
inline constexpr std::int32_t kIsIncomplete = 7;
inline constexpr std::int32_t kTLType = 8;
inline constexpr std::int32_t kSizeFilled = 9;
inline constexpr std::int32_t kWidth = 10;
inline constexpr std::int32_t kHeight = 11;
inline constexpr std::int32_t kXOffset = 12;
inline constexpr std::int32_t kYOffset = 13;
inline constexpr std::int32_t kXPadding = 14;
inline constexpr std::int32_t kYPadding = 15;
inline constexpr std::int32_t kFrameId = 16;
inline constexpr std::int32_t kImagePresent = 17;
inline constexpr std::int32_t kImageOffset = 18;
inline constexpr std::int32_t kPayloadType = 19;        ///< one of PayloadType, as a size_t
inline constexpr std::int32_t kPixelFormat = 20;        ///< a PFNC code, as a uint64
inline constexpr std::int32_t kChunkLayoutId = 24;      ///< a uint64, new for each chunk layout
inline constexpr std::int32_t kContainsChunkData = 30;  ///< a bool8
inline constexpr std::int32_t kCustomId = 1000;         ///< first producer-specific command
}  // namespace BufferInfo

/// What BufferInfo::kPayloadType reports (PAYLOADTYPE_INFO_IDS).
namespace PayloadType {
inline constexpr std::int32_t kUnknown = 0;
inline constexpr std::int32_t kImage = 1;
inline constexpr std::int32_t kRawData = 2;
inline constexpr std::int32_t kFile = 3;
inline constexpr std::int32_t kChunkData = 4;
inline constexpr std::int32_t kJpeg = 5;
inline constexpr std::int32_t kJpeg2000 = 6;
inline constexpr std::int32_t kH264 = 7;
inline constexpr std::int32_t kChunkOnly = 8;
inline constexpr std::int32_t kDeviceSpecific = 9;
inline constexpr std::int32_t kMultiPart = 10;
inline constexpr std::int32_t kCustomId = 1000;  ///< first producer-specific type
}  // namespace PayloadType

/// What CBuffer::GetPartDataType reports (PARTDATATYPE_IDS).
namespace PartDataType {
inline constexpr std::int32_t kUnknown = 0;
inline constexpr std::int32_t k2DImage = 1;
inline constexpr std::int32_t k2DPlaneBiplanar = 2;
inline constexpr std::int32_t k2DPlaneTriplanar = 3;
inline constexpr std::int32_t k2DPlaneQuadplanar = 4;
inline constexpr std::int32_t k3DImage = 5;
inline constexpr std::int32_t k3DPlaneBiplanar = 6;
inline constexpr std::int32_t k3DPlaneTriplanar = 7;
inline constexpr std::int32_t k3DPlaneQuadplanar = 8;
inline constexpr std::int32_t kConfidenceMap = 9;
inline constexpr std::int32_t kChunkData = 10;
inline constexpr std::int32_t kJpeg = 11;
inline constexpr std::int32_t kJpeg2000 = 12;
inline constexpr std::int32_t kDeviceSpecific = 13;
inline constexpr std::int32_t kCustomId = 1000;  ///< first producer-specific type
}  // namespace PartDataType

/// What CBuffer::GetPartPixelFormatNamespace reports (PIXELFORMAT_NAMESPACE_IDS).
namespace PixelFormatNamespace {
inline constexpr std::int32_t kUnknown = 0;
inline constexpr std::int32_t kGev = 1;
inline constexpr std::int32_t kIidc = 2;
inline constexpr std::int32_t kPfnc16Bit = 3;
inline constexpr std::int32_t kPfnc32Bit = 4;  ///< the codes of the pixel format naming convention
inline constexpr std::int32_t kCustomId = 1000;
}  // namespace PixelFormatNamespace

/// Producer result codes, as CDevice::Open's `error` receives them (GC_ERROR).
namespace GenTLError {
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kError = -1001;
inline constexpr std::int32_t kNotInitialized = -1002;
inline constexpr std::int32_t kNotImplemented = -1003;
inline constexpr std::int32_t kResourceInUse = -1004;
inline constexpr std::int32_t kAccessDenied = -1005;
inline constexpr std::int32_t kInvalidHandle = -1006;
inline constexpr std::int32_t kInvalidId = -1007;
inline constexpr std::int32_t kNoData = -1008;
inline constexpr std::int32_t kInvalidParameter = -1009;
inline constexpr std::int32_t kIo = -1010;
inline constexpr std::int32_t kTimeout = -1011;
inline constexpr std::int32_t kAbort = -1012;
inline constexpr std::int32_t kInvalidBuffer = -1013;
inline constexpr std::int32_t kNotAvailable = -1014;
inline constexpr std::int32_t kInvalidAddress = -1015;
inline constexpr std::int32_t kBufferTooSmall = -1016;
inline constexpr std::int32_t kInvalidIndex = -1017;
inline constexpr std::int32_t kParsingChunkData = -1018;
inline constexpr std::int32_t kInvalidValue = -1019;
inline constexpr std::int32_t kResourceExhausted = -1020;
inline constexpr std::int32_t kOutOfMemory = -1021;
inline constexpr std::int32_t kBusy = -1022;
inline constexpr std::int32_t kCustomId = -10000;  ///< first producer-specific code
}  // namespace GenTLError

/// Timeouts, in milliseconds, for UpdateInterfaces, UpdateDevices and GetEventData.
namespace Timeout {
inline constexpr std::uint64_t kInfinite = 0xFFFFFFFFFFFFFFFFULL;  ///< GENTL_INFINITE
}  // namespace Timeout

}  // namespace KdGenericDeviceAccess

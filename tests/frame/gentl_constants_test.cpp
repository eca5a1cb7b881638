// The host's named values and the ABI declarations the library calls with are written apart;
// a slip in either (a wrong code, a shifted command) would pass every other test unnoticed.
#include <gtest/gtest.h>

#include <cstdint>

#include <GenTL/GenTL.h>
#include "KdGenericDeviceAccess/GenTLConstants.h"

namespace {

namespace kd = KdGenericDeviceAccess;

struct NamedValue {
  const char* name;
  std::int32_t host;
  std::int32_t abi;
};

constexpr NamedValue kNamedValues[] = {
    {"DeviceAccess::kUnknown", kd::DeviceAccess::kUnknown, GenTL::DEVICE_ACCESS_UNKNOWN},
    {"DeviceAccess::kNone", kd::DeviceAccess::kNone, GenTL::DEVICE_ACCESS_NONE},
    {"DeviceAccess::kReadOnly", kd::DeviceAccess::kReadOnly, GenTL::DEVICE_ACCESS_READONLY},
    {"DeviceAccess::kControl", kd::DeviceAccess::kControl, GenTL::DEVICE_ACCESS_CONTROL},
    {"DeviceAccess::kExclusive", kd::DeviceAccess::kExclusive, GenTL::DEVICE_ACCESS_EXCLUSIVE},
    {"DeviceAccessStatus::kUnknown", kd::DeviceAccessStatus::kUnknown,
     GenTL::DEVICE_ACCESS_STATUS_UNKNOWN},
    {"DeviceAccessStatus::kReadWrite", kd::DeviceAccessStatus::kReadWrite,
     GenTL::DEVICE_ACCESS_STATUS_READWRITE},
    {"DeviceAccessStatus::kReadOnly", kd::DeviceAccessStatus::kReadOnly,
     GenTL::DEVICE_ACCESS_STATUS_READONLY},
    {"DeviceAccessStatus::kNoAccess", kd::DeviceAccessStatus::kNoAccess,
     GenTL::DEVICE_ACCESS_STATUS_NOACCESS},
    {"DeviceAccessStatus::kBusy", kd::DeviceAccessStatus::kBusy, GenTL::DEVICE_ACCESS_STATUS_BUSY},
    {"DeviceAccessStatus::kOpenReadWrite", kd::DeviceAccessStatus::kOpenReadWrite,
     GenTL::DEVICE_ACCESS_STATUS_OPEN_READWRITE},
    {"DeviceAccessStatus::kOpenReadOnly", kd::DeviceAccessStatus::kOpenReadOnly,
     GenTL::DEVICE_ACCESS_STATUS_OPEN_READONLY},
    {"EventType::kError", kd::EventType::kError, GenTL::EVENT_ERROR},
    {"EventType::kNewBuffer", kd::EventType::kNewBuffer, GenTL::EVENT_NEW_BUFFER},
    {"EventType::kFeatureInvalidate", kd::EventType::kFeatureInvalidate,
     GenTL::EVENT_FEATURE_INVALIDATE},
    {"EventType::kFeatureChange", kd::EventType::kFeatureChange, GenTL::EVENT_FEATURE_CHANGE},
    {"EventType::kRemoteDevice", kd::EventType::kRemoteDevice, GenTL::EVENT_REMOTE_DEVICE},
    {"EventType::kModule", kd::EventType::kModule, GenTL::EVENT_MODULE},
    {"BufferInfo::kBase", kd::BufferInfo::kBase, GenTL::BUFFER_INFO_BASE},
    {"BufferInfo::kSize", kd::BufferInfo::kSize, GenTL::BUFFER_INFO_SIZE},
    {"BufferInfo::kUserPtr", kd::BufferInfo::kUserPtr, GenTL::BUFFER_INFO_USER_PTR},
    {"BufferInfo::kTimestamp", kd::BufferInfo::kTimestamp, GenTL::BUFFER_INFO_TIMESTAMP},
    {"BufferInfo::kNewData", kd::BufferInfo::kNewData, GenTL::BUFFER_INFO_NEW_DATA},
    {"BufferInfo::kIsQueued", kd::BufferInfo::kIsQueued, GenTL::BUFFER_INFO_IS_QUEUED},
    {"BufferInfo::kIsAcquiring", kd::BufferInfo::kIsAcquiring, GenTL::BUFFER_INFO_IS_ACQUIRING},
    {"BufferInfo::kIsIncomplete", kd::BufferInfo::kIsIncomplete, GenTL::BUFFER_INFO_IS_INCOMPLETE},
    {"BufferInfo::kTLType", kd::BufferInfo::kTLType, GenTL::BUFFER_INFO_TLTYPE},
    {"BufferInfo::kSizeFilled", kd::BufferInfo::kSizeFilled, GenTL::BUFFER_INFO_SIZE_FILLED},
    {"BufferInfo::kWidth", kd::BufferInfo::kWidth, GenTL::BUFFER_INFO_WIDTH},
    {"BufferInfo::kHeight", kd::BufferInfo::kHeight, GenTL::BUFFER_INFO_HEIGHT},
    {"BufferInfo::kXOffset", kd::BufferInfo::kXOffset, GenTL::BUFFER_INFO_XOFFSET},
    {"BufferInfo::kYOffset", kd::BufferInfo::kYOffset, GenTL::BUFFER_INFO_YOFFSET},
    {"BufferInfo::kXPadding", kd::BufferInfo::kXPadding, GenTL::BUFFER_INFO_XPADDING},
    {"BufferInfo::kYPadding", kd::BufferInfo::kYPadding, GenTL::BUFFER_INFO_YPADDING},
    {"BufferInfo::kFrameId", kd::BufferInfo::kFrameId, GenTL::BUFFER_INFO_FRAMEID},
    {"BufferInfo::kImagePresent", kd::BufferInfo::kImagePresent, GenTL::BUFFER_INFO_IMAGEPRESENT},
    {"BufferInfo::kImageOffset", kd::BufferInfo::kImageOffset, GenTL::BUFFER_INFO_IMAGEOFFSET},
    {"BufferInfo::kPayloadType", kd::BufferInfo::kPayloadType, GenTL::BUFFER_INFO_PAYLOADTYPE},
    {"BufferInfo::kPixelFormat", kd::BufferInfo::kPixelFormat, GenTL::BUFFER_INFO_PIXELFORMAT},
    {"BufferInfo::kCustomId", kd::BufferInfo::kCustomId, GenTL::BUFFER_INFO_CUSTOM_ID},
    {"GenTLError::kSuccess", kd::GenTLError::kSuccess, GenTL::GC_ERR_SUCCESS},
    {"GenTLError::kError", kd::GenTLError::kError, GenTL::GC_ERR_ERROR},
    {"GenTLError::kNotInitialized", kd::GenTLError::kNotInitialized, GenTL::GC_ERR_NOT_INITIALIZED},
    {"GenTLError::kNotImplemented", kd::GenTLError::kNotImplemented, GenTL::GC_ERR_NOT_IMPLEMENTED},
    {"GenTLError::kResourceInUse", kd::GenTLError::kResourceInUse, GenTL::GC_ERR_RESOURCE_IN_USE},
    {"GenTLError::kAccessDenied", kd::GenTLError::kAccessDenied, GenTL::GC_ERR_ACCESS_DENIED},
    {"GenTLError::kInvalidHandle", kd::GenTLError::kInvalidHandle, GenTL::GC_ERR_INVALID_HANDLE},
    {"GenTLError::kInvalidId", kd::GenTLError::kInvalidId, GenTL::GC_ERR_INVALID_ID},
    {"GenTLError::kNoData", kd::GenTLError::kNoData, GenTL::GC_ERR_NO_DATA},
    {"GenTLError::kInvalidParameter", kd::GenTLError::kInvalidParameter,
     GenTL::GC_ERR_INVALID_PARAMETER},
    {"GenTLError::kIo", kd::GenTLError::kIo, GenTL::GC_ERR_IO},
    {"GenTLError::kTimeout", kd::GenTLError::kTimeout, GenTL::GC_ERR_TIMEOUT},
    {"GenTLError::kAbort", kd::GenTLError::kAbort, GenTL::GC_ERR_ABORT},
    {"GenTLError::kInvalidBuffer", kd::GenTLError::kInvalidBuffer, GenTL::GC_ERR_INVALID_BUFFER},
    {"GenTLError::kNotAvailable", kd::GenTLError::kNotAvailable, GenTL::GC_ERR_NOT_AVAILABLE},
    {"GenTLError::kInvalidAddress", kd::GenTLError::kInvalidAddress, GenTL::GC_ERR_INVALID_ADDRESS},
    {"GenTLError::kBufferTooSmall", kd::GenTLError::kBufferTooSmall,
     GenTL::GC_ERR_BUFFER_TOO_SMALL},
    {"GenTLError::kInvalidIndex", kd::GenTLError::kInvalidIndex, GenTL::GC_ERR_INVALID_INDEX},
    {"GenTLError::kParsingChunkData", kd::GenTLError::kParsingChunkData,
     GenTL::GC_ERR_PARSING_CHUNK_DATA},
    {"GenTLError::kInvalidValue", kd::GenTLError::kInvalidValue, GenTL::GC_ERR_INVALID_VALUE},
    {"GenTLError::kResourceExhausted", kd::GenTLError::kResourceExhausted,
     GenTL::GC_ERR_RESOURCE_EXHAUSTED},
    {"GenTLError::kOutOfMemory", kd::GenTLError::kOutOfMemory, GenTL::GC_ERR_OUT_OF_MEMORY},
    {"GenTLError::kBusy", kd::GenTLError::kBusy, GenTL::GC_ERR_BUSY},
    {"PayloadType::kMultiPart", kd::PayloadType::kMultiPart, GenTL::PAYLOAD_TYPE_MULTI_PART},
    {"PartDataType::kUnknown", kd::PartDataType::kUnknown, GenTL::PART_DATATYPE_UNKNOWN},
    {"PartDataType::k2DImage", kd::PartDataType::k2DImage, GenTL::PART_DATATYPE_2D_IMAGE},
    {"PartDataType::k2DPlaneBiplanar", kd::PartDataType::k2DPlaneBiplanar,
     GenTL::PART_DATATYPE_2D_PLANE_BIPLANAR},
    {"PartDataType::k2DPlaneTriplanar", kd::PartDataType::k2DPlaneTriplanar,
     GenTL::PART_DATATYPE_2D_PLANE_TRIPLANAR},
    {"PartDataType::k2DPlaneQuadplanar", kd::PartDataType::k2DPlaneQuadplanar,
     GenTL::PART_DATATYPE_2D_PLANE_QUADPLANAR},
    {"PartDataType::k3DImage", kd::PartDataType::k3DImage, GenTL::PART_DATATYPE_3D_IMAGE},
    {"PartDataType::k3DPlaneBiplanar", kd::PartDataType::k3DPlaneBiplanar,
     GenTL::PART_DATATYPE_3D_PLANE_BIPLANAR},
    {"PartDataType::k3DPlaneTriplanar", kd::PartDataType::k3DPlaneTriplanar,
     GenTL::PART_DATATYPE_3D_PLANE_TRIPLANAR},
    {"PartDataType::k3DPlaneQuadplanar", kd::PartDataType::k3DPlaneQuadplanar,
     GenTL::PART_DATATYPE_3D_PLANE_QUADPLANAR},
    {"PartDataType::kConfidenceMap", kd::PartDataType::kConfidenceMap,
     GenTL::PART_DATATYPE_CONFIDENCE_MAP},
    {"PartDataType::kChunkData", kd::PartDataType::kChunkData, GenTL::PART_DATATYPE_CHUNKDATA},
    {"PartDataType::kJpeg", kd::PartDataType::kJpeg, GenTL::PART_DATATYPE_JPEG},
    {"PartDataType::kJpeg2000", kd::PartDataType::kJpeg2000, GenTL::PART_DATATYPE_JPEG2000},
    {"PartDataType::kDeviceSpecific", kd::PartDataType::kDeviceSpecific,
     GenTL::PART_DATATYPE_DEVICESPECIFIC},
    {"PartDataType::kCustomId", kd::PartDataType::kCustomId, GenTL::PART_DATATYPE_CUSTOM_ID},
    {"PixelFormatNamespace::kUnknown", kd::PixelFormatNamespace::kUnknown,
     GenTL::PIXELFORMAT_NAMESPACE_UNKNOWN},
    {"PixelFormatNamespace::kGev", kd::PixelFormatNamespace::kGev,
     GenTL::PIXELFORMAT_NAMESPACE_GEV},
    {"PixelFormatNamespace::kIidc", kd::PixelFormatNamespace::kIidc,
     GenTL::PIXELFORMAT_NAMESPACE_IIDC},
    {"PixelFormatNamespace::kPfnc16Bit", kd::PixelFormatNamespace::kPfnc16Bit,
     GenTL::PIXELFORMAT_NAMESPACE_PFNC_16BIT},
    {"PixelFormatNamespace::kPfnc32Bit", kd::PixelFormatNamespace::kPfnc32Bit,
     GenTL::PIXELFORMAT_NAMESPACE_PFNC_32BIT},
    {"PixelFormatNamespace::kCustomId", kd::PixelFormatNamespace::kCustomId,
     GenTL::PIXELFORMAT_NAMESPACE_CUSTOM_ID},
};

TEST(GenTLConstants, EveryHostNameHasTheAbiValue) {
  for (const NamedValue& value : kNamedValues) EXPECT_EQ(value.host, value.abi) << value.name;
}

TEST(GenTLConstants, InfiniteTimeoutIsTheAbiValue) {
  EXPECT_EQ(kd::Timeout::kInfinite, GenTL::GENTL_INFINITE);
}

}  // namespace

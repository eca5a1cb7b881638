// The GenTL producer ABI shared by both sides of it: the library (consumer), the simulated
// producer and the test producers. Result codes, info commands, flags, and one function-pointer
// type per entry point. Written for this project; only what is used is declared.
#pragma once

#include <cstddef>
#include <cstdint>

namespace GenTL {

using GC_ERROR = std::int32_t;
using bool8_t = std::uint8_t;
using INFO_DATATYPE = std::int32_t;

using TL_HANDLE = void*;
using IF_HANDLE = void*;
using DEV_HANDLE = void*;
using PORT_HANDLE = void*;
using DS_HANDLE = void*;
using BUFFER_HANDLE = void*;
using EVENT_HANDLE = void*;
using EVENTSRC_HANDLE = void*;

// Result codes.
enum : GC_ERROR {
  GC_ERR_SUCCESS = 0,
  GC_ERR_ERROR = -1001,
  GC_ERR_NOT_INITIALIZED = -1002,
  GC_ERR_NOT_IMPLEMENTED = -1003,
  GC_ERR_RESOURCE_IN_USE = -1004,
  GC_ERR_ACCESS_DENIED = -1005,
  GC_ERR_INVALID_HANDLE = -1006,
  GC_ERR_INVALID_ID = -1007,
  GC_ERR_NO_DATA = -1008,
  GC_ERR_INVALID_PARAMETER = -1009,
  GC_ERR_IO = -1010,
  GC_ERR_TIMEOUT = -1011,
  GC_ERR_ABORT = -1012,
  GC_ERR_INVALID_BUFFER = -1013,
  GC_ERR_NOT_AVAILABLE = -1014,
  GC_ERR_INVALID_ADDRESS = -1015,
  GC_ERR_BUFFER_TOO_SMALL = -1016,
  GC_ERR_INVALID_INDEX = -1017,
  GC_ERR_PARSING_CHUNK_DATA = -1018,
  GC_ERR_INVALID_VALUE = -1019,
  GC_ERR_RESOURCE_EXHAUSTED = -1020,
  GC_ERR_OUT_OF_MEMORY = -1021,
  GC_ERR_BUSY = -1022,
};

enum : INFO_DATATYPE {
  INFO_DATATYPE_UNKNOWN = 0,
  INFO_DATATYPE_STRING = 1,
  INFO_DATATYPE_STRINGLIST = 2,
  INFO_DATATYPE_INT16 = 3,
  INFO_DATATYPE_UINT16 = 4,
  INFO_DATATYPE_INT32 = 5,
  INFO_DATATYPE_UINT32 = 6,
  INFO_DATATYPE_INT64 = 7,
  INFO_DATATYPE_UINT64 = 8,
  INFO_DATATYPE_FLOAT64 = 9,
  INFO_DATATYPE_PTR = 10,
  INFO_DATATYPE_BOOL8 = 11,
  INFO_DATATYPE_SIZET = 12,
  INFO_DATATYPE_BUFFER = 13,
  INFO_DATATYPE_CUSTOM_ID = 1000,
};

// GCGetInfo commands.
enum : std::int32_t {
  TL_INFO_ID = 0,
  TL_INFO_VENDOR = 1,
  TL_INFO_MODEL = 2,
  TL_INFO_VERSION = 3,
  TL_INFO_TLTYPE = 4,
  TL_INFO_NAME = 5,
  TL_INFO_PATHNAME = 6,
  TL_INFO_DISPLAYNAME = 7,
  TL_INFO_CHAR_ENCODING = 8,
  TL_INFO_GENTL_VER_MAJOR = 9,
  TL_INFO_GENTL_VER_MINOR = 10,
};

// TLGetInterfaceInfo commands.
enum : std::int32_t {
  INTERFACE_INFO_ID = 0,
  INTERFACE_INFO_DISPLAYNAME = 1,
  INTERFACE_INFO_TLTYPE = 2,
};

// IFGetDeviceInfo commands.
enum : std::int32_t {
  DEVICE_INFO_ID = 0,
  DEVICE_INFO_VENDOR = 1,
  DEVICE_INFO_MODEL = 2,
  DEVICE_INFO_TLTYPE = 3,
  DEVICE_INFO_DISPLAYNAME = 4,
  DEVICE_INFO_ACCESS_STATUS = 5,
  DEVICE_INFO_USER_DEFINED_NAME = 6,
  DEVICE_INFO_SERIAL_NUMBER = 7,
  DEVICE_INFO_VERSION = 8,
};

// IFOpenDevice access flags.
enum : std::int32_t {
  DEVICE_ACCESS_UNKNOWN = 0,
  DEVICE_ACCESS_NONE = 1,
  DEVICE_ACCESS_READONLY = 2,
  DEVICE_ACCESS_CONTROL = 3,
  DEVICE_ACCESS_EXCLUSIVE = 4,
};

// Access status reported by IFGetDeviceInfo command 5.
enum : std::int32_t {
  DEVICE_ACCESS_STATUS_UNKNOWN = 0,
  DEVICE_ACCESS_STATUS_READWRITE = 1,
  DEVICE_ACCESS_STATUS_READONLY = 2,
  DEVICE_ACCESS_STATUS_NOACCESS = 3,
  DEVICE_ACCESS_STATUS_BUSY = 4,
  DEVICE_ACCESS_STATUS_OPEN_READWRITE = 5,
  DEVICE_ACCESS_STATUS_OPEN_READONLY = 6,
};

// DSGetInfo commands.
enum : std::int32_t {
  STREAM_INFO_ID = 0,
  STREAM_INFO_NUM_DELIVERED = 1,
  STREAM_INFO_NUM_UNDERRUN = 2,
  STREAM_INFO_NUM_ANNOUNCED = 3,
  STREAM_INFO_NUM_QUEUED = 4,
  STREAM_INFO_NUM_AWAIT_DELIVERY = 5,
  STREAM_INFO_NUM_STARTED = 6,
  STREAM_INFO_PAYLOAD_SIZE = 7,
  STREAM_INFO_IS_GRABBING = 8,
  STREAM_INFO_DEFINES_PAYLOADSIZE = 9,
  STREAM_INFO_TLTYPE = 10,
  STREAM_INFO_NUM_CHUNKS_MAX = 11,
  STREAM_INFO_BUF_ANNOUNCE_MIN = 12,
  STREAM_INFO_BUF_ALIGNMENT = 13,
};

// DSGetBufferInfo commands.
enum : std::int32_t {
  BUFFER_INFO_BASE = 0,
  BUFFER_INFO_SIZE = 1,
  BUFFER_INFO_USER_PTR = 2,
  BUFFER_INFO_TIMESTAMP = 3,
  BUFFER_INFO_NEW_DATA = 4,
  BUFFER_INFO_IS_QUEUED = 5,
  BUFFER_INFO_IS_ACQUIRING = 6,
  BUFFER_INFO_IS_INCOMPLETE = 7,
  BUFFER_INFO_TLTYPE = 8,
  BUFFER_INFO_SIZE_FILLED = 9,
  BUFFER_INFO_WIDTH = 10,
  BUFFER_INFO_HEIGHT = 11,
  BUFFER_INFO_XOFFSET = 12,
  BUFFER_INFO_YOFFSET = 13,
  BUFFER_INFO_XPADDING = 14,
  BUFFER_INFO_YPADDING = 15,
  BUFFER_INFO_FRAMEID = 16,
  BUFFER_INFO_IMAGEPRESENT = 17,
  BUFFER_INFO_IMAGEOFFSET = 18,
  BUFFER_INFO_PAYLOADTYPE = 19,
  BUFFER_INFO_PIXELFORMAT = 20,
  BUFFER_INFO_CHUNKLAYOUTID = 24,       // uint64; changes whenever the chunk layout changes
  BUFFER_INFO_CONTAINS_CHUNKDATA = 30,  // bool8
  BUFFER_INFO_CUSTOM_ID = 1000,
};

// DSFlushQueue operations.
enum : std::int32_t {
  ACQ_QUEUE_INPUT_TO_OUTPUT = 0,
  ACQ_QUEUE_OUTPUT_DISCARD = 1,
  ACQ_QUEUE_ALL_TO_INPUT = 2,
  ACQ_QUEUE_UNQUEUED_TO_INPUT = 3,
  ACQ_QUEUE_ALL_DISCARD = 4,
};

enum : std::int32_t { ACQ_START_FLAGS_DEFAULT = 0, ACQ_STOP_FLAGS_DEFAULT = 0 };
constexpr std::uint64_t GENTL_INFINITE = 0xFFFFFFFFFFFFFFFFULL;

// Event types.
enum : std::int32_t {
  EVENT_ERROR = 0,
  EVENT_NEW_BUFFER = 1,
  EVENT_FEATURE_INVALIDATE = 2,
  EVENT_FEATURE_CHANGE = 3,
  EVENT_REMOTE_DEVICE = 4,
  EVENT_MODULE = 5,
};

// EventGetInfo commands.
enum : std::int32_t {
  EVENT_EVENT_TYPE = 0,
  EVENT_NUM_IN_QUEUE = 1,
  EVENT_NUM_FIRED = 2,
  EVENT_SIZE_MAX = 3,
  EVENT_INFO_DATA_SIZE_MAX = 4,
};

// EventGetDataInfo commands.
enum : std::int32_t { EVENT_DATA_ID = 0, EVENT_DATA_VALUE = 1, EVENT_DATA_NUMID = 2 };

// GCGetPortURLInfo commands.
enum : std::int32_t {
  URL_INFO_URL = 0,
  URL_INFO_SCHEMA_VER_MAJOR = 1,
  URL_INFO_SCHEMA_VER_MINOR = 2,
  URL_INFO_FILE_VER_MAJOR = 3,
  URL_INFO_FILE_VER_MINOR = 4,
  URL_INFO_FILE_VER_SUBMINOR = 5,
  URL_INFO_FILE_SHA1_HASH = 6,
  URL_INFO_FILE_REGISTER_ADDRESS = 7,
  URL_INFO_FILE_SIZE = 8,
  URL_INFO_SCHEME = 9,
  URL_INFO_FILENAME = 10,
};

// URL_INFO_SCHEME values.
enum : std::int32_t { URL_SCHEME_LOCAL = 0, URL_SCHEME_HTTP = 1, URL_SCHEME_FILE = 2 };

// One chunk of a filled buffer, as DSGetBufferChunkData lists them: offset from the buffer's
// base and length of the chunk's data, without any transport framing.
struct SINGLE_CHUNK_DATA {
  std::uint64_t ChunkID;
  std::ptrdiff_t ChunkOffset;
  std::size_t ChunkLength;
};

struct EVENT_NEW_BUFFER_DATA {
  BUFFER_HANDLE BufferHandle;
  void* pUserPointer;
};

// Multi-part buffers: PAYLOAD_TYPE_MULTI_PART in BUFFER_INFO_PAYLOADTYPE, the parts counted by
// DSGetNumBufferParts and described by DSGetBufferPartInfo.
enum : std::int32_t { PAYLOAD_TYPE_MULTI_PART = 10 };

// DSGetBufferPartInfo commands.
enum : std::int32_t {
  BUFFER_PART_INFO_BASE = 0,
  BUFFER_PART_INFO_DATA_SIZE = 1,
  BUFFER_PART_INFO_DATA_TYPE = 2,
  BUFFER_PART_INFO_DATA_FORMAT = 3,
  BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE = 4,
  BUFFER_PART_INFO_WIDTH = 5,
  BUFFER_PART_INFO_HEIGHT = 6,
  BUFFER_PART_INFO_XOFFSET = 7,
  BUFFER_PART_INFO_YOFFSET = 8,
  BUFFER_PART_INFO_XPADDING = 9,
  BUFFER_PART_INFO_SOURCE_ID = 10,
  BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT = 11,
  BUFFER_PART_INFO_REGION_ID = 12,
  BUFFER_PART_INFO_DATA_PURPOSE_ID = 13,
  BUFFER_PART_INFO_CUSTOM_ID = 1000,
};

// What BUFFER_PART_INFO_DATA_TYPE reports.
enum : std::int32_t {
  PART_DATATYPE_UNKNOWN = 0,
  PART_DATATYPE_2D_IMAGE = 1,
  PART_DATATYPE_2D_PLANE_BIPLANAR = 2,
  PART_DATATYPE_2D_PLANE_TRIPLANAR = 3,
  PART_DATATYPE_2D_PLANE_QUADPLANAR = 4,
  PART_DATATYPE_3D_IMAGE = 5,
  PART_DATATYPE_3D_PLANE_BIPLANAR = 6,
  PART_DATATYPE_3D_PLANE_TRIPLANAR = 7,
  PART_DATATYPE_3D_PLANE_QUADPLANAR = 8,
  PART_DATATYPE_CONFIDENCE_MAP = 9,
  PART_DATATYPE_CHUNKDATA = 10,
  PART_DATATYPE_JPEG = 11,
  PART_DATATYPE_JPEG2000 = 12,
  PART_DATATYPE_DEVICESPECIFIC = 13,
  PART_DATATYPE_CUSTOM_ID = 1000,
};

// What BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE reports.
enum : std::int32_t {
  PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
  PIXELFORMAT_NAMESPACE_GEV = 1,
  PIXELFORMAT_NAMESPACE_IIDC = 2,
  PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
  PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
  PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000,
};

extern "C" {
using PDSGetNumBufferParts = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t* piNumParts);
using PDSGetBufferPartInfo = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                          std::uint32_t iPartIndex, std::int32_t iInfoCmd,
                                          INFO_DATATYPE* piType, void* pBuffer,
                                          std::size_t* piSize);
}

// Entry-point signatures, exactly as exported with C linkage.
extern "C" {
using PGCInitLib = GC_ERROR (*)();
using PGCCloseLib = GC_ERROR (*)();
using PGCGetInfo = GC_ERROR (*)(std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                std::size_t* piSize);
using PGCReadPort = GC_ERROR (*)(PORT_HANDLE hPort, std::uint64_t iAddress, void* pBuffer,
                                 std::size_t* piSize);
using PGCWritePort = GC_ERROR (*)(PORT_HANDLE hPort, std::uint64_t iAddress, const void* pBuffer,
                                  std::size_t* piSize);
using PGCGetPortURL = GC_ERROR (*)(PORT_HANDLE hPort, char* sURL, std::size_t* piSize);
using PGCGetPortURLInfo = GC_ERROR (*)(PORT_HANDLE hPort, std::uint32_t iURLIndex,
                                       std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                       std::size_t* piSize);
using PGCRegisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID,
                                      EVENT_HANDLE* phEvent);
using PGCUnregisterEvent = GC_ERROR (*)(EVENTSRC_HANDLE hEventSrc, std::int32_t iEventID);
using PEventGetData = GC_ERROR (*)(EVENT_HANDLE hEvent, void* pBuffer, std::size_t* piSize,
                                   std::uint64_t iTimeout);
using PEventGetDataInfo = GC_ERROR (*)(EVENT_HANDLE hEvent, const void* pInBuffer,
                                       std::size_t iInSize, std::int32_t iInfoCmd,
                                       INFO_DATATYPE* piType, void* pOutBuffer,
                                       std::size_t* piOutSize);
using PEventGetInfo = GC_ERROR (*)(EVENT_HANDLE hEvent, std::int32_t iInfoCmd,
                                   INFO_DATATYPE* piType, void* pBuffer, std::size_t* piSize);

using PTLOpen = GC_ERROR (*)(TL_HANDLE* phTL);
using PTLClose = GC_ERROR (*)(TL_HANDLE hTL);
using PTLGetNumInterfaces = GC_ERROR (*)(TL_HANDLE hTL, std::uint32_t* piNumIfaces);
using PTLGetInterfaceID = GC_ERROR (*)(TL_HANDLE hTL, std::uint32_t iIndex, char* sID,
                                       std::size_t* piSize);
using PTLGetInterfaceInfo = GC_ERROR (*)(TL_HANDLE hTL, const char* sIfaceID, std::int32_t iInfoCmd,
                                         INFO_DATATYPE* piType, void* pBuffer, std::size_t* piSize);
using PTLOpenInterface = GC_ERROR (*)(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface);
using PTLUpdateInterfaceList = GC_ERROR (*)(TL_HANDLE hTL, bool8_t* pbChanged,
                                            std::uint64_t iTimeout);

using PIFClose = GC_ERROR (*)(IF_HANDLE hIface);
using PIFGetNumDevices = GC_ERROR (*)(IF_HANDLE hIface, std::uint32_t* piNumDevices);
using PIFGetDeviceID = GC_ERROR (*)(IF_HANDLE hIface, std::uint32_t iIndex, char* sIDeviceID,
                                    std::size_t* piSize);
using PIFUpdateDeviceList = GC_ERROR (*)(IF_HANDLE hIface, bool8_t* pbChanged,
                                         std::uint64_t iTimeout);
using PIFGetDeviceInfo = GC_ERROR (*)(IF_HANDLE hIface, const char* sDeviceID,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize);
using PIFOpenDevice = GC_ERROR (*)(IF_HANDLE hIface, const char* sDeviceID, std::int32_t iOpenFlags,
                                   DEV_HANDLE* phDevice);

using PDevGetPort = GC_ERROR (*)(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice);
using PDevGetNumDataStreams = GC_ERROR (*)(DEV_HANDLE hDevice, std::uint32_t* piNumDataStreams);
using PDevGetDataStreamID = GC_ERROR (*)(DEV_HANDLE hDevice, std::uint32_t iIndex,
                                         char* sDataStreamID, std::size_t* piSize);
using PDevOpenDataStream = GC_ERROR (*)(DEV_HANDLE hDevice, const char* sDataStreamID,
                                        DS_HANDLE* phDataStream);
using PDevClose = GC_ERROR (*)(DEV_HANDLE hDevice);

using PDSAllocAndAnnounceBuffer = GC_ERROR (*)(DS_HANDLE hDataStream, std::size_t iBufferSize,
                                               void* pPrivate, BUFFER_HANDLE* phBuffer);
using PDSFlushQueue = GC_ERROR (*)(DS_HANDLE hDataStream, std::int32_t iOperation);
using PDSStartAcquisition = GC_ERROR (*)(DS_HANDLE hDataStream, std::int32_t iStartFlags,
                                         std::uint64_t iNumToAcquire);
using PDSStopAcquisition = GC_ERROR (*)(DS_HANDLE hDataStream, std::int32_t iStopFlags);
using PDSGetInfo = GC_ERROR (*)(DS_HANDLE hDataStream, std::int32_t iInfoCmd, INFO_DATATYPE* piType,
                                void* pBuffer, std::size_t* piSize);
using PDSClose = GC_ERROR (*)(DS_HANDLE hDataStream);
using PDSRevokeBuffer = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer,
                                     void** pPrivate);
using PDSQueueBuffer = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
using PDSGetBufferInfo = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                      std::int32_t iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                      std::size_t* piSize);
using PDSGetBufferChunkData = GC_ERROR (*)(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                           SINGLE_CHUNK_DATA* pChunkData, std::size_t* piNumChunks);
}

}  // namespace GenTL

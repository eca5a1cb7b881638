// Test control of the simulated GenTL producer (KdSimProducer.cti).
//
// Besides the standard GenTL entry points the producer exports the KdSim... functions below
// (C linkage). They configure the simulated world, inject failures, and let a test look at what
// the producer saw. All producer state is process-global inside the loaded .cti; every function
// here is thread-safe. kdsim::Control (at the end) loads a .cti by path and resolves them.
//
// Default world after KdSimReset():
//   - GenTL version 1.5; GCGetInfo texts: 0 ID "KdSimTL", 1 vendor "KdSim", 2 model
//     "KdSimProducer", 3 version "1.5", 4 TL type "Custom", 5 name "KdSimProducer.cti",
//     6 path (the file the producer was loaded from), 7 display name "KdSim Producer";
//     8 char encoding (int32 0, ASCII).
//   - One interface "SimIF0" (display name "Simulated Interface 0", TL type "Custom") with two
//     devices "SimDev0" and "SimDev1". Device texts: vendor "KdSim", model "SimCam", TL type
//     "Custom", display name "<ID> (KdSim)", user-defined name "", serial "SN-<ID>", version
//     "1.0"; access status DEVICE_ACCESS_STATUS_READWRITE; one data stream "SimStream0".
//   - Every camera 640x480 Mono8, free-running at the highest rate (frame rate 0), trigger
//     mode off, armed (see the AcquisitionStart register).
//
// Behaviour a test may rely on:
//   - Before GCInitLib and after GCCloseLib every standard entry point except GCInitLib answers
//     GC_ERR_NOT_INITIALIZED. GCInitLib twice answers GC_ERR_RESOURCE_IN_USE, and so do TLOpen
//     on an open TL, TLOpenInterface on an open interface and DevOpenDataStream on an open
//     stream.
//   - Handles are opaque values that are never reused in the life of the process; a handle the
//     producer did not hand out, or one already closed/revoked, answers GC_ERR_INVALID_HANDLE.
//   - Closing a module closes everything below it (TLClose closes interfaces, devices, streams
//     and frees their buffers); GCCloseLib closes the TL.
//   - Info queries: a null buffer asks for the size (strings include their NUL); a buffer that
//     is too small answers GC_ERR_BUFFER_TOO_SMALL with the needed size; the type output (when
//     given) is always set. Unknown commands answer GC_ERR_INVALID_PARAMETER.
//   - TLUpdateInterfaceList / IFUpdateDeviceList take a snapshot of the current list; the
//     changed flag is true when the IDs differ from the previous snapshot of that handle (the
//     first update after opening compares with an empty list). Counts and IDs come from the
//     snapshot; info queries and opens look IDs up in the current world.
//   - IFOpenDevice: flags READONLY, CONTROL and EXCLUSIVE are accepted, anything else answers
//     GC_ERR_INVALID_PARAMETER. An EXCLUSIVE open refuses every further open, and a second
//     CONTROL or EXCLUSIVE open is refused while a CONTROL open exists (GC_ERR_RESOURCE_IN_USE);
//     READONLY opens may be added beside a CONTROL one. A configured access status NOACCESS
//     refuses every open, READONLY refuses non-read-only opens (GC_ERR_ACCESS_DENIED), BUSY
//     answers GC_ERR_RESOURCE_IN_USE. While open, command 5 reports OPEN_READWRITE (a CONTROL or
//     EXCLUSIVE open exists) or OPEN_READONLY. GCWritePort on the remote port of a read-only
//     device handle answers GC_ERR_ACCESS_DENIED.
//   - Buffers: DSAllocAndAnnounceBuffer refuses size 0 (GC_ERR_INVALID_PARAMETER) and sizes
//     above KDSIM_MAX_BUFFER_SIZE (GC_ERR_OUT_OF_MEMORY). A buffer is in exactly one place:
//     announced only, input pool, being filled, or output queue. DSQueueBuffer and
//     DSRevokeBuffer answer GC_ERR_BUSY for a buffer that is in the input pool, being filled or
//     in the output queue. DSFlushQueue: 0 input pool -> output queue (no new data), 1 output
//     queue discarded, 2 output queue and unqueued buffers -> input pool, 3 unqueued -> input
//     pool, 4 input pool and output queue discarded; the buffer being filled is never touched.
//     "Discarded" buffers stay announced (state "announced only").
//   - The output queue is the queue of the stream's EVENT_NEW_BUFFER registration: fetching a
//     new-buffer event takes the oldest buffer out of the output queue.
//   - DSStartAcquisition on a grabbing stream answers GC_ERR_RESOURCE_IN_USE, DSStopAcquisition
//     on a stream that is not grabbing answers GC_ERR_ERROR. iNumToAcquire limits the frames
//     delivered (GENTL_INFINITE: no limit); the stream stays grabbing until stopped. Stopping
//     puts the buffer being filled back at the front of the input pool.
//
// Acquisition engine (one thread per grabbing stream, ended by stop, close, GCCloseLib,
// KdSimReset and unloading the producer):
//   - A frame starts when the stream is grabbing, the camera is armed, fewer than iNumToAcquire
//     frames were delivered, and (trigger mode on) a software trigger is pending or (trigger
//     mode off) the frame period has passed. With frame rate 0 and trigger mode off the engine
//     runs as fast as it can but waits for a buffer instead of losing frames.
//   - Each started frame counts in STREAM_INFO_NUM_STARTED and takes the next frame ID (per
//     stream, starting at 1 when the stream is opened, so lost frames leave gaps). A frame
//     started while the input pool is empty is lost: it counts in STREAM_INFO_NUM_UNDERRUN.
//   - A frame holds its buffer "being filled" for one frame period (no time at rate 0), then
//     writes the test pattern (below), sets width, height, pixel format, size filled, frame ID,
//     time stamp (nanoseconds of a monotonic clock) and the incomplete flag, moves the buffer to
//     the output queue and counts it in STREAM_INFO_NUM_DELIVERED.
//   - A frame is incomplete when KdSimForceIncompleteFrame was called before it (size filled is
//     then half the image, only that part is written) or when the buffer is smaller than the
//     image (size filled is then the buffer size).
//
// Test pattern (kdsim::FillPattern / kdsim::CheckPattern): the image is written row by row,
// pixel by pixel; with g = x + y + frameId, a Mono8 pixel is the byte g & 0xFF, a Mono16 pixel
// the little-endian 16-bit value g & 0xFFFF, an RGB8 pixel the bytes (g, g + 85, g + 170) & 0xFF.
// Then the first 8 bytes of the image (fewer if the image is shorter) are overwritten with the
// frame ID as a little-endian 64-bit number.
//
// Events: every module handle (TL, interface, device, remote port, stream, buffer) takes
// GCRegisterEvent; a second registration of the same type on the same handle answers
// GC_ERR_RESOURCE_IN_USE, GCUnregisterEvent of a type that is not registered GC_ERR_NOT_AVAILABLE.
// Supported by default: EVENT_ERROR everywhere, EVENT_NEW_BUFFER on streams,
// EVENT_FEATURE_INVALIDATE, EVENT_FEATURE_CHANGE and EVENT_REMOTE_DEVICE on devices and remote
// ports; everything else answers GC_ERR_NOT_IMPLEMENTED (change with KdSimSetEventSupport).
// EventGetData waits up to its timeout (GC_ERR_TIMEOUT when nothing came; GC_ERR_ABORT when the
// registration ends while waiting). New-buffer event data is EVENT_NEW_BUFFER_DATA (buffer
// handle, private pointer of the announce). Other events carry the KdSimEventData block below,
// which EventGetDataInfo decodes: EVENT_DATA_ID and EVENT_DATA_VALUE come back with the info
// types they were pushed with, EVENT_DATA_NUMID as size_t 1. EventGetInfo: EVENT_EVENT_TYPE
// (int32), EVENT_NUM_IN_QUEUE, EVENT_SIZE_MAX and EVENT_INFO_DATA_SIZE_MAX (size_t),
// EVENT_NUM_FIRED (uint64).
//
// Result injection (KdSimInjectResult) is checked before anything else in an entry point: an
// injected call is counted and its arguments recorded, but it does nothing else.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Module kinds, used to choose a module in KdSimPushEvent and KdSimSetEventSupport.
enum {
  KDSIM_MODULE_SYSTEM = 0,
  KDSIM_MODULE_INTERFACE = 1,
  KDSIM_MODULE_DEVICE = 2,
  KDSIM_MODULE_REMOTE_DEVICE = 3,
  KDSIM_MODULE_STREAM = 4,
  KDSIM_MODULE_BUFFER = 5,
};

// PFNC pixel formats the camera produces.
#define KDSIM_PIXEL_MONO8 0x01080001u
#define KDSIM_PIXEL_MONO16 0x01100007u
#define KDSIM_PIXEL_RGB8 0x02180014u

// Largest buffer DSAllocAndAnnounceBuffer allocates.
#define KDSIM_MAX_BUFFER_SIZE ((size_t)512 * 1024 * 1024)

// Largest EVENT_DATA_ID or EVENT_DATA_VALUE of a pushed event, in bytes.
#define KDSIM_EVENT_INFO_MAX 256

// Port register maps. Every module port (TL, interface, device, stream) has
// KDSIM_MODULE_SCRATCH_SIZE bytes of plain read/write memory at address 0. The remote device
// port has the camera registers below (32-bit little-endian unless noted; reads and writes may
// cover any byte range inside one block) and KDSIM_REMOTE_SCRATCH_SIZE bytes of plain memory
// at KDSIM_REMOTE_SCRATCH_BASE that survive closing the device. Any other address answers
// GC_ERR_INVALID_ADDRESS; an access must lie inside one block.
#define KDSIM_MODULE_SCRATCH_SIZE 0x1000u
#define KDSIM_REG_BLOCK_SIZE 0x200u
#define KDSIM_REG_DEVICE_VENDOR 0x0000u      // 32-byte text, read-only
#define KDSIM_REG_DEVICE_MODEL 0x0020u       // 32-byte text, read-only
#define KDSIM_REG_DEVICE_SERIAL 0x0040u      // 32-byte text, read-only
#define KDSIM_REG_DEVICE_VERSION 0x0060u     // 32-byte text, read-only
#define KDSIM_REG_DEVICE_USER_NAME 0x0080u   // 32-byte text, read/write (IFGetDeviceInfo 6)
#define KDSIM_REG_WIDTH 0x0100u              // 1..KDSIM_MAX_WIDTH, locked while grabbing
#define KDSIM_REG_HEIGHT 0x0104u             // 1..KDSIM_MAX_HEIGHT, locked while grabbing
#define KDSIM_REG_PIXEL_FORMAT 0x0108u       // one of KDSIM_PIXEL_..., locked while grabbing
#define KDSIM_REG_PAYLOAD_SIZE 0x010Cu       // read-only: width * height * bytes per pixel
#define KDSIM_REG_ACQUISITION_START 0x0110u  // write non-zero: arm the camera; reads 0
#define KDSIM_REG_ACQUISITION_STOP 0x0114u   // write non-zero: disarm the camera; reads 0
#define KDSIM_REG_TRIGGER_MODE 0x0118u       // 0 off, 1 on
#define KDSIM_REG_TRIGGER_SOFTWARE 0x011Cu   // write non-zero: one software trigger; reads 0
#define KDSIM_REG_FRAME_RATE 0x0120u         // IEEE float64, frames per second, 0 = fastest
#define KDSIM_REG_ACQUISITION_ARMED 0x0128u  // read-only: 1 while armed
#define KDSIM_REG_WIDTH_MAX 0x012Cu          // read-only
#define KDSIM_REG_HEIGHT_MAX 0x0130u         // read-only
#define KDSIM_REMOTE_SCRATCH_BASE 0x1000u
#define KDSIM_REMOTE_SCRATCH_SIZE 0x1000u
#define KDSIM_MAX_WIDTH 4096u
#define KDSIM_MAX_HEIGHT 4096u
// Writes that break a rule above answer GC_ERR_INVALID_VALUE (bad value), GC_ERR_ACCESS_DENIED
// (read-only register, or geometry while a stream of the device is grabbing).

// Event data of every event other than EVENT_NEW_BUFFER, as EventGetData delivers it: this
// header, then idSize bytes of ID, then valueSize bytes of value. A size of 0 means "no item"
// (EventGetDataInfo then answers size 0).
#define KDSIM_EVENT_MAGIC 0x5645534Bu  // "KSEV"
typedef struct KdSimEventData {
  uint32_t magic;
  int32_t idType;  // INFO_DATATYPE of the ID
  uint32_t idSize;
  int32_t valueType;  // INFO_DATATYPE of the value
  uint32_t valueSize;
} KdSimEventData;

// Queues of a stream, for KdSimGetStreamQueue.
enum {
  KDSIM_QUEUE_ANNOUNCED = 0,  // every announced buffer, in announce order
  KDSIM_QUEUE_INPUT = 1,      // input pool, next to be filled first
  KDSIM_QUEUE_OUTPUT = 2,     // output queue, oldest first
  KDSIM_QUEUE_FILLING = 3,    // the buffer being filled (0 or 1 entry)
  KDSIM_QUEUE_UNQUEUED = 4,   // announced and in no queue, in announce order
};

// Snapshot of a stream, for KdSimGetStreamState.
typedef struct KdSimStreamState {
  uint64_t announced;
  uint64_t inputPool;
  uint64_t outputQueue;
  uint64_t filling;  // 0 or 1
  uint64_t delivered;
  uint64_t underrun;
  uint64_t started;
  uint64_t nextFrameId;
  uint64_t numToAcquire;  // of the last DSStartAcquisition
  int32_t startFlags;     // of the last DSStartAcquisition
  int32_t stopFlags;      // of the last DSStopAcquisition
  uint8_t grabbing;
} KdSimStreamState;

#ifdef __cplusplus
extern "C" {
#endif

// Everything back to the default world: closes all modules, stops all engine threads, frees all
// buffers, clears injections, call log, event support changes and pending events. The producer
// is then not initialised.
void KdSimReset(void);

// GCGetInfo texts (commands 0-7) and the GenTL version (commands 9, 10). A null text removes the
// info: GCGetInfo then answers GC_ERR_NOT_AVAILABLE for it. Returns 0 or
// GC_ERR_INVALID_PARAMETER for a command that is not a text.
int32_t KdSimSetInfoText(int32_t infoCmd, const char* text);
void KdSimSetGenTLVersion(uint32_t major, uint32_t minor);

// Interfaces of the world, in list order. Adding an existing ID updates its texts and keeps its
// devices; a new interface has no devices. Removing an open interface leaves the open handle
// working (it is gone from the next update). Return 0 or GC_ERR_INVALID_ID / _PARAMETER.
void KdSimClearInterfaces(void);
int32_t KdSimAddInterface(const char* id, const char* displayName, const char* tlType);
int32_t KdSimRemoveInterface(const char* id);

// Devices. A device is chosen by "interfaceId/deviceId" or by "deviceId" alone (first match in
// list order). A new device gets the default texts, stream and camera. Adding an existing ID
// does nothing and answers 0.
int32_t KdSimAddDevice(const char* interfaceId, const char* deviceId);
int32_t KdSimRemoveDevice(const char* device);
// IFGetDeviceInfo texts 1-4 and 6-8 (command 0, the ID, cannot be set).
int32_t KdSimSetDeviceInfoText(const char* device, int32_t infoCmd, const char* text);
// The access status reported while the device is not open by this producer's user.
int32_t KdSimSetDeviceAccessStatus(const char* device, int32_t status);
// The device's data stream IDs, in index order (count 0: no streams).
int32_t KdSimSetDeviceStreams(const char* device, const char* const* streamIds, uint32_t count);

// Camera of a device (device null: every device). Geometry changes are refused with
// GC_ERR_ACCESS_DENIED while a stream of the device grabs, like the registers.
int32_t KdSimSetCameraGeometry(const char* device, uint32_t width, uint32_t height,
                               uint32_t pixelFormat);
int32_t KdSimSetFrameRate(const char* device, double framesPerSecond);  // 0: as fast as it can
int32_t KdSimSetTriggerMode(const char* device, uint8_t on);
int32_t KdSimSoftwareTrigger(const char* device);       // one frame start in trigger mode
int32_t KdSimForceIncompleteFrame(const char* device);  // the next delivered frame

// Make an entry point (exact standard name) answer `result`: the first `skipCalls` calls run
// normally, then `times` calls answer `result` (times 0: every call until reset). Result 0
// removes an injection. Returns 0, or GC_ERR_INVALID_PARAMETER for an unknown name.
int32_t KdSimInjectResult(const char* entryPoint, int32_t result, uint64_t skipCalls,
                          uint64_t times);

// Call log per entry point since reset (or KdSimClearCallLog): the number of calls (injected
// ones included; 0 for an unknown name) and the integral by-value arguments of the last call, in
// signature order (handles, pointers and in/out sizes are not recorded; e.g. DSStartAcquisition:
// flags, count; IFOpenDevice: flags; GCGetInfo: command; TLGetInterfaceID: index; GCReadPort:
// address; EventGetData: timeout). KdSimGetLastCallArgs returns the number of arguments recorded
// (it copies at most maxArgs). KdSimGetLastCallText copies the first text argument of the last
// call (an ID; "" when it was null) with the GenTL size convention and returns 0, or
// GC_ERR_NO_DATA when the entry point has no text argument or was not called.
uint64_t KdSimGetCallCount(const char* entryPoint);
uint32_t KdSimGetLastCallArgs(const char* entryPoint, uint64_t* args, uint32_t maxArgs);
int32_t KdSimGetLastCallText(const char* entryPoint, char* text, size_t* size);
void KdSimClearCallLog(void);

// Whether GCRegisterEvent accepts an event type on a kind of module (see the defaults above).
int32_t KdSimSetEventSupport(int32_t moduleKind, int32_t eventType, uint8_t supported);

// Push one event onto the registrations of `eventType` on the modules chosen by kind and ID:
// system: any ID (null); interface: interface ID; device and remote device: a device as above
// (every open handle of it); stream and buffer: "deviceId/streamId" or a stream ID alone (first
// open stream with that ID), buffer meaning every buffer of that stream. ID and value bytes are
// stored with their info types (KDSIM_EVENT_INFO_MAX bytes at most each; null with size 0: no
// item). EVENT_NEW_BUFFER cannot be pushed. Returns the number of registrations that got the
// event (0: none registered), or a negative GenTL code.
int32_t KdSimPushEvent(int32_t moduleKind, const char* moduleId, int32_t eventType, int32_t idType,
                       const void* id, size_t idSize, int32_t valueType, const void* value,
                       size_t valueSize);

// Streams are chosen like in KdSimPushEvent; null or "" is the first open stream.
int32_t KdSimGetStreamState(const char* stream, KdSimStreamState* state);
// Buffer handles in one queue (KDSIM_QUEUE_...): GenTL size convention in entries; a null
// `handles` asks for the count.
int32_t KdSimGetStreamQueue(const char* stream, int32_t queue, void** handles, size_t* count);

// Producer-specific DSGetBufferInfo commands (>= 1000), answered with data type
// INFO_DATATYPE_CUSTOM_ID. Default: 1000 gives the 6 bytes "KdSim\0". Null data removes one.
int32_t KdSimSetBufferCustomInfo(int32_t infoCmd, const void* data, size_t size);

// Hostile mode: an entry point that lies about what it writes. A lie applies to every call of
// the entry point, or (infoCmd >= 0) only to its calls with that info command (GCGetInfo,
// TLGetInterfaceInfo, IFGetDeviceInfo, DSGetInfo, DSGetBufferInfo, EventGetInfo,
// EventGetDataInfo, GCGetPortURLInfo). Lies are checked after result injection and cleared by
// KdSimReset and KdSimClearLies.
//   SIZE_MORE  size queries answer `amount` bytes more than the producer then writes.
//   SIZE_LESS  size queries answer `amount` bytes fewer than needed (at least 1); a buffer that
//              is too small is filled as far as it goes (a text then lacks its closing NUL), the
//              full size is written back and the call succeeds. EventGetData does the same
//              with event data larger than the caller's buffer.
//              For GCReadPort both mean the size written back after a read: `amount` bytes
//              more, or fewer, than were read.
//   NO_NUL     texts come without their closing NUL (the size counts the characters only).
//   EMPTY      every item has size 0: size queries answer 0, fills write nothing.
//   VALUE      numbers are `amount` (cut to the item's width): info values, the counts of
//              TLGetNumInterfaces / IFGetNumDevices / DevGetNumDataStreams, and the buffer
//              handle in EventGetData's new-buffer data.
// KdSimSetLie returns 0, or GC_ERR_INVALID_PARAMETER (unknown name or lie, an info command for
// an entry point without one, more than 16 lies).
enum {
  KDSIM_LIE_NONE = 0,
  KDSIM_LIE_SIZE_MORE = 1,
  KDSIM_LIE_SIZE_LESS = 2,
  KDSIM_LIE_NO_NUL = 3,
  KDSIM_LIE_EMPTY = 4,
  KDSIM_LIE_VALUE = 5,
};
int32_t KdSimSetLie(const char* entryPoint, int32_t infoCmd, int32_t lie, uint64_t amount);
void KdSimClearLies(void);

// Real-producer quirks: behaviours that GenTL allows or that producers in the field show, each
// switched on and off on its own (all off after KdSimReset).
//   URL_LOWER_HEX   local description URLs in lower-case hexadecimal with a query after the
//                   length ("local:<stem>.xml;100000;<len>?SchemaVersion=1.0.0"); the URL's
//                   size counts one NUL more than the text has.
//   INFO_TRUNCATES  an info query with a buffer too small for the value writes what fits (a
//                   text without its NUL), leaves the given size and succeeds.
//   EVENT_DATA_DROPS  EventGetData with a buffer too small for the event answers
//                   GC_ERR_BUFFER_TOO_SMALL and removes the event all the same.
//   EVENT_INVALID_HANDLE  GCRegisterEvent of an unsupported type answers GC_ERR_INVALID_HANDLE.
//   CHANGED_UNWRITTEN  TLUpdateInterfaceList and IFUpdateDeviceList update their lists but
//                   never write the changed flag.
//   READS_NEED_STREAM  reading the remote device's image size registers (width, height, pixel
//                   format, payload size) answers GC_ERR_ERROR while no data stream of the
//                   device is open.
// (DevClose freeing the device's streams is the producer's default behaviour, see above.)
// KdSimSetQuirk returns 0, or GC_ERR_INVALID_PARAMETER for an unknown quirk.
enum {
  KDSIM_QUIRK_URL_LOWER_HEX = 0,
  KDSIM_QUIRK_INFO_TRUNCATES = 1,
  KDSIM_QUIRK_EVENT_DATA_DROPS = 2,
  KDSIM_QUIRK_EVENT_INVALID_HANDLE = 3,
  KDSIM_QUIRK_CHANGED_UNWRITTEN = 4,
  KDSIM_QUIRK_READS_NEED_STREAM = 5,
  KDSIM_QUIRK_COUNT = 6,
};
int32_t KdSimSetQuirk(int32_t quirk, uint8_t on);

#ifdef __cplusplus
}  // extern "C"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace kdsim {

inline std::uint32_t BytesPerPixel(std::uint32_t pixelFormat) {
  switch (pixelFormat) {
    case KDSIM_PIXEL_MONO8:
      return 1;
    case KDSIM_PIXEL_MONO16:
      return 2;
    case KDSIM_PIXEL_RGB8:
      return 3;
    default:
      return 0;
  }
}

inline std::uint64_t ImageSize(std::uint32_t width, std::uint32_t height,
                               std::uint32_t pixelFormat) {
  return std::uint64_t{width} * height * BytesPerPixel(pixelFormat);
}

namespace detail {
// Row y of frame `frameId`'s image without the frame ID stamp: width * bytes-per-pixel bytes.
inline void PatternRow(std::uint8_t* row, std::uint64_t y, std::uint64_t frameId,
                       std::uint32_t width, std::uint32_t pixelFormat) {
  // Only the low bits of g matter, so narrow arithmetic gives the same bytes (and vectorises).
  const std::uint64_t g0 = y + frameId;
  switch (pixelFormat) {
    case KDSIM_PIXEL_MONO8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x)
        row[x] = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
      break;
    }
    case KDSIM_PIXEL_MONO16: {
      const auto v0 = static_cast<std::uint16_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto v = static_cast<std::uint16_t>(v0 + static_cast<std::uint16_t>(x));
        row[2 * x] = static_cast<std::uint8_t>(v);
        row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      break;
    }
    case KDSIM_PIXEL_RGB8: {
      const auto b0 = static_cast<std::uint8_t>(g0);
      for (std::uint32_t x = 0; x < width; ++x) {
        const auto g = static_cast<std::uint8_t>(b0 + static_cast<std::uint8_t>(x));
        row[3 * x] = g;
        row[3 * x + 1] = static_cast<std::uint8_t>(g + 85);
        row[3 * x + 2] = static_cast<std::uint8_t>(g + 170);
      }
      break;
    }
    default:
      break;
  }
}

// Hands the first `size` bytes of the pattern image to visit(offset, expected, count) row by
// row; visit returns false to stop. Returns false when stopped or when the arguments describe
// no valid image.
template <typename Visit>
bool WalkPattern(std::size_t size, std::uint64_t frameId, std::uint32_t width, std::uint32_t height,
                 std::uint32_t pixelFormat, Visit&& visit) {
  const std::uint32_t bpp = BytesPerPixel(pixelFormat);
  if (bpp == 0 || width == 0 || size > ImageSize(width, height, pixelFormat)) return false;
  const std::size_t rowBytes = std::size_t{width} * bpp;
  std::vector<std::uint8_t> row(rowBytes);
  std::size_t offset = 0;
  for (std::uint64_t y = 0; offset < size; ++y) {
    PatternRow(row.data(), y, frameId, width, pixelFormat);
    for (std::size_t i = offset; i < 8 && i < offset + rowBytes; ++i)  // the frame ID stamp
      row[i - offset] = static_cast<std::uint8_t>(frameId >> (8 * i));
    const std::size_t n = rowBytes < size - offset ? rowBytes : size - offset;
    if (!visit(offset, row.data(), n)) return false;
    offset += n;
  }
  return true;
}
}  // namespace detail

// Writes the first `size` bytes of frame `frameId`'s pattern; false for an invalid geometry.
inline bool FillPattern(void* data, std::size_t size, std::uint64_t frameId, std::uint32_t width,
                        std::uint32_t height, std::uint32_t pixelFormat) {
  auto* out = static_cast<std::uint8_t*>(data);
  return detail::WalkPattern(size, frameId, width, height, pixelFormat,
                             [out](std::size_t offset, const std::uint8_t* row, std::size_t n) {
                               std::memcpy(out + offset, row, n);
                               return true;
                             });
}

// True when the first `size` bytes at `data` are frame `frameId`'s pattern for this geometry.
inline bool CheckPattern(const void* data, std::size_t size, std::uint64_t frameId,
                         std::uint32_t width, std::uint32_t height, std::uint32_t pixelFormat) {
  if (data == nullptr) return false;
  const auto* in = static_cast<const std::uint8_t*>(data);
  return detail::WalkPattern(size, frameId, width, height, pixelFormat,
                             [in](std::size_t offset, const std::uint8_t* row, std::size_t n) {
                               return std::memcmp(in + offset, row, n) == 0;
                             });
}

// Loads a producer by path and resolves its control functions. dlopen of a path that is already
// loaded (for example by the library under test) shares that instance. Throws
// std::runtime_error when the file cannot be loaded or lacks a control function.
class Control {
 public:
  explicit Control(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    try {
      Resolve(Reset_, "KdSimReset");
      Resolve(SetInfoText_, "KdSimSetInfoText");
      Resolve(SetGenTLVersion_, "KdSimSetGenTLVersion");
      Resolve(ClearInterfaces_, "KdSimClearInterfaces");
      Resolve(AddInterface_, "KdSimAddInterface");
      Resolve(RemoveInterface_, "KdSimRemoveInterface");
      Resolve(AddDevice_, "KdSimAddDevice");
      Resolve(RemoveDevice_, "KdSimRemoveDevice");
      Resolve(SetDeviceInfoText_, "KdSimSetDeviceInfoText");
      Resolve(SetDeviceAccessStatus_, "KdSimSetDeviceAccessStatus");
      Resolve(SetDeviceStreams_, "KdSimSetDeviceStreams");
      Resolve(SetCameraGeometry_, "KdSimSetCameraGeometry");
      Resolve(SetFrameRate_, "KdSimSetFrameRate");
      Resolve(SetTriggerMode_, "KdSimSetTriggerMode");
      Resolve(SoftwareTrigger_, "KdSimSoftwareTrigger");
      Resolve(ForceIncompleteFrame_, "KdSimForceIncompleteFrame");
      Resolve(InjectResult_, "KdSimInjectResult");
      Resolve(GetCallCount_, "KdSimGetCallCount");
      Resolve(GetLastCallArgs_, "KdSimGetLastCallArgs");
      Resolve(GetLastCallText_, "KdSimGetLastCallText");
      Resolve(ClearCallLog_, "KdSimClearCallLog");
      Resolve(SetEventSupport_, "KdSimSetEventSupport");
      Resolve(PushEvent_, "KdSimPushEvent");
      Resolve(GetStreamState_, "KdSimGetStreamState");
      Resolve(GetStreamQueue_, "KdSimGetStreamQueue");
      Resolve(SetBufferCustomInfo_, "KdSimSetBufferCustomInfo");
    } catch (...) {
      dlclose(handle_);
      throw;
    }
  }
  ~Control() { dlclose(handle_); }
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The loaded library, to dlsym standard entry points from the same instance.
  void* Library() const { return handle_; }

  void Reset() const { Reset_(); }
  std::int32_t SetInfoText(std::int32_t cmd, const char* text) const {
    return SetInfoText_(cmd, text);
  }
  void SetGenTLVersion(std::uint32_t major, std::uint32_t minor) const {
    SetGenTLVersion_(major, minor);
  }
  void ClearInterfaces() const { ClearInterfaces_(); }
  std::int32_t AddInterface(const char* id, const char* displayName = "",
                            const char* tlType = "Custom") const {
    return AddInterface_(id, displayName, tlType);
  }
  std::int32_t RemoveInterface(const char* id) const { return RemoveInterface_(id); }
  std::int32_t AddDevice(const char* interfaceId, const char* deviceId) const {
    return AddDevice_(interfaceId, deviceId);
  }
  std::int32_t RemoveDevice(const char* device) const { return RemoveDevice_(device); }
  std::int32_t SetDeviceInfoText(const char* device, std::int32_t cmd, const char* text) const {
    return SetDeviceInfoText_(device, cmd, text);
  }
  std::int32_t SetDeviceAccessStatus(const char* device, std::int32_t status) const {
    return SetDeviceAccessStatus_(device, status);
  }
  std::int32_t SetDeviceStreams(const char* device, const char* const* ids,
                                std::uint32_t count) const {
    return SetDeviceStreams_(device, ids, count);
  }
  std::int32_t SetCameraGeometry(std::uint32_t width, std::uint32_t height,
                                 std::uint32_t pixelFormat, const char* device = nullptr) const {
    return SetCameraGeometry_(device, width, height, pixelFormat);
  }
  std::int32_t SetFrameRate(double fps, const char* device = nullptr) const {
    return SetFrameRate_(device, fps);
  }
  std::int32_t SetTriggerMode(bool on, const char* device = nullptr) const {
    return SetTriggerMode_(device, on ? 1 : 0);
  }
  std::int32_t SoftwareTrigger(const char* device = nullptr) const {
    return SoftwareTrigger_(device);
  }
  std::int32_t ForceIncompleteFrame(const char* device = nullptr) const {
    return ForceIncompleteFrame_(device);
  }
  std::int32_t InjectResult(const char* entryPoint, std::int32_t result,
                            std::uint64_t skipCalls = 0, std::uint64_t times = 0) const {
    return InjectResult_(entryPoint, result, skipCalls, times);
  }
  std::uint64_t CallCount(const char* entryPoint) const { return GetCallCount_(entryPoint); }
  // The last call's integral arguments (see KdSimGetLastCallArgs); empty when never called.
  std::vector<std::uint64_t> LastCallArgs(const char* entryPoint) const {
    std::uint64_t args[16] = {};
    const std::uint32_t n = GetLastCallArgs_(entryPoint, args, 16);
    return std::vector<std::uint64_t>(args, args + (n < 16 ? n : 16));
  }
  std::uint64_t LastCallArg(const char* entryPoint, std::uint32_t index) const {
    std::uint64_t args[16] = {};
    const std::uint32_t n = GetLastCallArgs_(entryPoint, args, 16);
    return index < n && index < 16 ? args[index] : 0;
  }
  std::string LastCallText(const char* entryPoint) const {
    std::size_t size = 0;
    if (GetLastCallText_(entryPoint, nullptr, &size) != 0 || size == 0) return {};
    std::string text(size, '\0');
    if (GetLastCallText_(entryPoint, &text[0], &size) != 0) return {};
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  void ClearCallLog() const { ClearCallLog_(); }
  std::int32_t SetEventSupport(std::int32_t moduleKind, std::int32_t eventType,
                               bool supported) const {
    return SetEventSupport_(moduleKind, eventType, supported ? 1 : 0);
  }
  std::int32_t PushEvent(std::int32_t moduleKind, const char* moduleId, std::int32_t eventType,
                         std::int32_t idType, const void* id, std::size_t idSize,
                         std::int32_t valueType, const void* value, std::size_t valueSize) const {
    return PushEvent_(moduleKind, moduleId, eventType, idType, id, idSize, valueType, value,
                      valueSize);
  }
  // Throws when the stream does not exist.
  KdSimStreamState StreamState(const char* stream = nullptr) const {
    KdSimStreamState state{};
    if (GetStreamState_(stream, &state) != 0) throw std::runtime_error("no such open stream");
    return state;
  }
  template <typename Vector>
  std::int32_t StreamQueue(std::int32_t queue, Vector& handles,
                           const char* stream = nullptr) const {
    // The engine thread may deliver between the size query and the fetch: ask again then.
    constexpr std::int32_t kBufferTooSmall = -1016;
    std::int32_t rc = kBufferTooSmall;
    for (int attempt = 0; attempt < 100 && rc == kBufferTooSmall; ++attempt) {
      std::size_t count = 0;
      rc = GetStreamQueue_(stream, queue, nullptr, &count);
      if (rc != 0) return rc;
      handles.assign(count, nullptr);
      if (count == 0) return 0;  // a null buffer would be taken as another size query
      rc = GetStreamQueue_(stream, queue, handles.data(), &count);
      if (rc == 0) handles.resize(count);
    }
    return rc;
  }
  std::int32_t SetBufferCustomInfo(std::int32_t cmd, const void* data, std::size_t size) const {
    return SetBufferCustomInfo_(cmd, data, size);
  }

 private:
  template <typename Fn>
  void Resolve(Fn& fn, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("producer lacks ") + name);
    fn = reinterpret_cast<Fn>(symbol);
  }

  void* handle_ = nullptr;
  decltype(&::KdSimReset) Reset_ = nullptr;
  decltype(&::KdSimSetInfoText) SetInfoText_ = nullptr;
  decltype(&::KdSimSetGenTLVersion) SetGenTLVersion_ = nullptr;
  decltype(&::KdSimClearInterfaces) ClearInterfaces_ = nullptr;
  decltype(&::KdSimAddInterface) AddInterface_ = nullptr;
  decltype(&::KdSimRemoveInterface) RemoveInterface_ = nullptr;
  decltype(&::KdSimAddDevice) AddDevice_ = nullptr;
  decltype(&::KdSimRemoveDevice) RemoveDevice_ = nullptr;
  decltype(&::KdSimSetDeviceInfoText) SetDeviceInfoText_ = nullptr;
  decltype(&::KdSimSetDeviceAccessStatus) SetDeviceAccessStatus_ = nullptr;
  decltype(&::KdSimSetDeviceStreams) SetDeviceStreams_ = nullptr;
  decltype(&::KdSimSetCameraGeometry) SetCameraGeometry_ = nullptr;
  decltype(&::KdSimSetFrameRate) SetFrameRate_ = nullptr;
  decltype(&::KdSimSetTriggerMode) SetTriggerMode_ = nullptr;
  decltype(&::KdSimSoftwareTrigger) SoftwareTrigger_ = nullptr;
  decltype(&::KdSimForceIncompleteFrame) ForceIncompleteFrame_ = nullptr;
  decltype(&::KdSimInjectResult) InjectResult_ = nullptr;
  decltype(&::KdSimGetCallCount) GetCallCount_ = nullptr;
  decltype(&::KdSimGetLastCallArgs) GetLastCallArgs_ = nullptr;
  decltype(&::KdSimGetLastCallText) GetLastCallText_ = nullptr;
  decltype(&::KdSimClearCallLog) ClearCallLog_ = nullptr;
  decltype(&::KdSimSetEventSupport) SetEventSupport_ = nullptr;
  decltype(&::KdSimPushEvent) PushEvent_ = nullptr;
  decltype(&::KdSimGetStreamState) GetStreamState_ = nullptr;
  decltype(&::KdSimGetStreamQueue) GetStreamQueue_ = nullptr;
  decltype(&::KdSimSetBufferCustomInfo) SetBufferCustomInfo_ = nullptr;
};

}  // namespace kdsim
#endif  // __cplusplus

// ---------------------------------------------------------------------------------------------
// Port descriptions: what every module port's GenICam description offers, where its register
// map holds it, and the description URL forms a test can choose per kind of module.
//
// Descriptions (GenApi schema 1.1, port node "Device" with display name "Device"):
//   TL KdSimSystem.xml, interface KdSimInterface.xml, device KdSimDevice.xml, remote device
//   KdSimCamera.xml, data stream KdSimStream.xml.
// Every port's register map also holds, read-only (writes answer GC_ERR_ACCESS_DENIED):
//   KDSIM_DESCRIPTION_XML_BASE      the description text, its exact length (no closing zero)
//   KDSIM_DESCRIPTION_ZIP_BASE      a zip archive: first entry the description, second entry a
//                                   text that is no description
//   KDSIM_DESCRIPTION_BAD_CRC_BASE  the same archive with the first entry's CRC-32 wrong in both
//                                   headers (it opens and reads, then fails its CRC check)
#define KDSIM_DESCRIPTION_XML_BASE 0x100000u
#define KDSIM_DESCRIPTION_ZIP_BASE 0x200000u
#define KDSIM_DESCRIPTION_BAD_CRC_BASE 0x300000u

// Module feature registers of the TL, interface, device and stream ports, computed on every
// read (texts zero-terminated in 64-byte fields, TLPath 512 bytes; numbers little-endian;
// selectors are per module handle and accept 0..count-1, or 0 for an empty list). Writes to
// read-only fields answer GC_ERR_ACCESS_DENIED, bad selector values GC_ERR_INVALID_VALUE.
//   TL:        0x10000 TLID, 0x10040 TLVendorName, 0x10080 TLModelName, 0x100C0 TLVersion,
//              0x10100 TLType, 0x10140 TLFileName, 0x10180 TLDisplayName, 0x101C0 TLPath,
//              0x10400 GenTLVersionMajor, 0x10404 GenTLVersionMinor (u32),
//              0x10408 InterfaceUpdateList (write non-zero: like TLUpdateInterfaceList),
//              0x1040C InterfaceSelector (u32 rw), 0x10410 interface count (u32),
//              0x10440 InterfaceID, 0x10480 InterfaceDisplayName, 0x104C0 InterfaceType of
//              the selected interface.
//   Interface: 0x10000 InterfaceID, 0x10040 InterfaceDisplayName, 0x10080 InterfaceType,
//              0x10400 DeviceUpdateList (write non-zero: like IFUpdateDeviceList),
//              0x10404 DeviceSelector (u32 rw), 0x10408 device count, 0x1040C access status
//              (u32, IFGetDeviceInfo 5), 0x10440 DeviceID, 0x10480 DeviceVendorName,
//              0x104C0 DeviceModelName, 0x10500 DeviceSerialNumber of the selected device.
//   Device:    0x10000 DeviceID, 0x10040 DeviceVendorName, 0x10080 DeviceModelName,
//              0x100C0 DeviceSerialNumber, 0x10100 DeviceVersion, 0x10140 DeviceUserID,
//              0x10180 DeviceDisplayName, 0x101C0 DeviceType, 0x10400 access status (u32),
//              0x10404 StreamSelector (u32 rw), 0x10408 stream count, 0x10440 StreamID of the
//              selected stream.
//   Stream:    0x10000 StreamID, 0x10040 StreamType, then u64 counters: 0x10400 announced,
//              0x10408 announce minimum, 0x10410 input pool, 0x10418 output queue,
//              0x10420 started, 0x10428 delivered, 0x10430 lost (underrun); 0x10438 grabbing
//              (u32).
#define KDSIM_MODULE_INFO_BASE 0x10000u
#define KDSIM_MODULE_INFO_SIZE 0x1000u
#define KDSIM_MODULE_TEXT_SIZE 64u

// More camera registers of the remote device port (same block and rules as above; selector
// values and settings persist with the device like the geometry). The offsets shift the region
// of interest: width + offset x and height + offset y stay within the maximum, for the
// registers and KdSimSetCameraGeometry alike (which keeps the offsets), and each delivered
// buffer reports the offsets it was taken with (BUFFER_INFO_XOFFSET / _YOFFSET).
#define KDSIM_REG_OFFSET_X 0x0134u              // width + offset x <= KDSIM_MAX_WIDTH, locked
#define KDSIM_REG_OFFSET_Y 0x0138u              // height + offset y <= KDSIM_MAX_HEIGHT, locked
#define KDSIM_REG_ACQUISITION_MODE 0x013Cu      // 0 Continuous, 1 SingleFrame, 2 MultiFrame
#define KDSIM_REG_EXPOSURE_TIME 0x0140u         // IEEE float64, microseconds, 10..1e6
#define KDSIM_REG_GAIN 0x0148u                  // IEEE float64, dB, 0..24
#define KDSIM_REG_TRIGGER_SELECTOR 0x0150u      // 0 FrameStart (the only trigger)
#define KDSIM_REG_TRIGGER_SOURCE 0x0154u        // 0 Software (the only source)
#define KDSIM_REG_TEST_PATTERN 0x0158u          // 1 GreyDiagonalRampMoving (the only pattern)
#define KDSIM_REG_TEMPERATURE_SELECTOR 0x015Cu  // 0 Sensor, 1 Mainboard
#define KDSIM_REG_DEVICE_TEMPERATURE 0x0160u    // IEEE float64, read-only, of the selection
#define KDSIM_REG_EVENT_SELECTOR \
  0x0168u                                     // 0 AcquisitionStart, 1 AcquisitionEnd,
                                              // 2 FrameStart, 3 ExposureEnd
#define KDSIM_REG_ACQUIRING 0x016Cu           // read-only: 1 while a stream of it grabs
#define KDSIM_REG_EVENT_NOTIFICATION 0x0170u  // of the selected event: 0 Off, 1 On
#define KDSIM_EVENT_COUNT 4u
// Temperatures the registers report, in degrees Celsius.
#define KDSIM_TEMPERATURE_SENSOR_IDLE 32.0
#define KDSIM_TEMPERATURE_SENSOR_ACQUIRING 38.5
#define KDSIM_TEMPERATURE_MAINBOARD_IDLE 36.0
#define KDSIM_TEMPERATURE_MAINBOARD_ACQUIRING 41.0

// Description URL forms (for KdSimSetPortURLForm). <stem> is the port's description file name
// without its extension (KdSimCamera, ...), <len> the byte length of what the URL names;
// numbers are upper-case hexadecimal without a prefix.
enum {
  KDSIM_URL_LOCAL_XML = 0,        // "local:<stem>.xml;100000;<len>" (the default)
  KDSIM_URL_LOCAL_ZIP = 1,        // "local:<stem>.zip;200000;<len>"
  KDSIM_URL_FILE = 2,             // "file:///<dir>/<stem>.xml", blanks written as "%20"; <dir>
                                  // is a temporary directory whose name holds a blank, made
                                  // and filled when the URL is first asked for and removed when
                                  // the producer is unloaded
  KDSIM_URL_TWO_FIELDS = 3,       // "local:<stem>.xml;100000"
  KDSIM_URL_LENGTH_ZERO = 4,      // "local:<stem>.xml;100000;0"
  KDSIM_URL_UPPER_EXTENSION = 5,  // "local:<stem>.XML;100000;<len>"
  KDSIM_URL_UNKNOWN_SCHEME = 6,   // "http://kdsim.invalid/<stem>.xml"
  KDSIM_URL_ZIP_BAD_CRC = 7,      // "local:<stem>.zip;300000;<len>"
  KDSIM_URL_MISSING_FILE = 8,     // "file:///<dir>/KdSimMissing.xml", a file that never exists
  KDSIM_URL_EMPTY = 9,            // a URL of size 0: both calls answer size 0
  KDSIM_URL_TEXT = 10,            // the text given to KdSimSetPortURLText
  KDSIM_URL_FILE_ZIP = 11,        // "file:///<dir>/<stem>.zip", the zip archive on disk (a
                                  // file URL's extension means nothing to a consumer)
  KDSIM_URL_FORM_COUNT = 12,
};

// GCGetPortURLInfo commands the producer answers besides URL_INFO_URL (the standard's values).
// Schema and file versions (int32) describe the port's description whatever the form; the
// register address and size (uint64), scheme (int32: 0 local, 1 http, 2 file) and file name
// (text) follow the URL and answer GC_ERR_NOT_AVAILABLE when the URL names none (the size of a
// file URL is the file's). The SHA-1 hash answers GC_ERR_NOT_AVAILABLE; URL index 0 only.
enum {
  KDSIM_URL_INFO_SCHEMA_VER_MAJOR = 1,
  KDSIM_URL_INFO_SCHEMA_VER_MINOR = 2,
  KDSIM_URL_INFO_FILE_VER_MAJOR = 3,
  KDSIM_URL_INFO_FILE_VER_MINOR = 4,
  KDSIM_URL_INFO_FILE_VER_SUBMINOR = 5,
  KDSIM_URL_INFO_FILE_SHA1_HASH = 6,
  KDSIM_URL_INFO_FILE_REGISTER_ADDRESS = 7,
  KDSIM_URL_INFO_FILE_SIZE = 8,
  KDSIM_URL_INFO_SCHEME = 9,
  KDSIM_URL_INFO_FILENAME = 10,
};

#ifdef __cplusplus
extern "C" {
#endif

// The URL form every port of one kind of module reports from now on (until KdSimReset), ports
// already open included. Buffers have no port. Returns 0 or GC_ERR_INVALID_PARAMETER.
int32_t KdSimSetPortURLForm(int32_t moduleKind, int32_t form);
// Form KDSIM_URL_TEXT with exactly this URL (null: GC_ERR_INVALID_PARAMETER).
int32_t KdSimSetPortURLText(int32_t moduleKind, const char* url);
// The plain description of a kind of module, with the GenTL size convention (the size counts a
// closing zero). Returns 0 or GC_ERR_INVALID_PARAMETER / GC_ERR_BUFFER_TOO_SMALL.
int32_t KdSimGetDescriptionText(int32_t moduleKind, char* text, size_t* size);

#ifdef __cplusplus
}  // extern "C"

namespace kdsim {

// The port-description control calls of a producer loaded with Control.
class PortControl {
 public:
  explicit PortControl(const Control& control) {
    Resolve(control, SetForm_, "KdSimSetPortURLForm");
    Resolve(control, SetText_, "KdSimSetPortURLText");
    Resolve(control, GetDescription_, "KdSimGetDescriptionText");
  }

  std::int32_t SetUrlForm(std::int32_t moduleKind, std::int32_t form) const {
    return SetForm_(moduleKind, form);
  }
  std::int32_t SetUrlText(std::int32_t moduleKind, const char* url) const {
    return SetText_(moduleKind, url);
  }
  // The plain description text; empty for a kind without a port.
  std::string DescriptionText(std::int32_t moduleKind) const {
    std::size_t size = 0;
    if (GetDescription_(moduleKind, nullptr, &size) != 0 || size == 0) return {};
    std::string text(size, '\0');
    if (GetDescription_(moduleKind, &text[0], &size) != 0) return {};
    text.resize(size - 1);
    return text;
  }

 private:
  template <typename Fn>
  static void Resolve(const Control& control, Fn& fn, const char* name) {
    void* symbol = dlsym(control.Library(), name);
    if (symbol == nullptr) throw std::runtime_error(std::string("producer lacks ") + name);
    fn = reinterpret_cast<Fn>(symbol);
  }

  decltype(&::KdSimSetPortURLForm) SetForm_ = nullptr;
  decltype(&::KdSimSetPortURLText) SetText_ = nullptr;
  decltype(&::KdSimGetDescriptionText) GetDescription_ = nullptr;
};

}  // namespace kdsim
#endif  // __cplusplus

// Test control of the simulated GenTL producer (KdSimProducer.cti): the C functions it exports
// besides the standard entry points. They configure the simulated world, inject failures, and
// let a test look at what the producer saw. All producer state is process-global inside the
// loaded .cti; every function here is thread-safe. README.md describes the simulated camera;
// KdSimLoader.h loads a .cti and resolves these, KdSimRegisters.h has its port registers and
// KdSimPattern.h the test pattern of its frames.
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

// Largest buffer DSAllocAndAnnounceBuffer allocates.
#define KDSIM_MAX_BUFFER_SIZE ((size_t)512 * 1024 * 1024)

// Largest EVENT_DATA_ID or EVENT_DATA_VALUE of a pushed event, in bytes.
#define KDSIM_EVENT_INFO_MAX 256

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
// Fills are written without the producer's lock. While paused (non-zero), each fill waits at its
// start; stopping the stream waits for such a fill, so resume first. KdSimReset resumes.
int32_t KdSimPauseFills(int32_t paused);
uint32_t KdSimGetPausedFills(void);  // fills waiting while paused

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

// The URL form every port of one kind of module reports from now on (until KdSimReset), ports
// already open included. Buffers have no port. Returns 0 or GC_ERR_INVALID_PARAMETER.
int32_t KdSimSetPortURLForm(int32_t moduleKind, int32_t form);
// Form KDSIM_URL_TEXT with exactly this URL (null: GC_ERR_INVALID_PARAMETER).
int32_t KdSimSetPortURLText(int32_t moduleKind, const char* url);
// The plain description of a kind of module, with the GenTL size convention (the size counts a
// closing zero). Returns 0 or GC_ERR_INVALID_PARAMETER / GC_ERR_BUFFER_TOO_SMALL.
int32_t KdSimGetDescriptionText(int32_t moduleKind, char* text, size_t* size);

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
#endif

// Register maps and description URL forms of the simulated camera's ports (see README.md):
// what a test reads and writes through GCReadPort / GCWritePort, and the URL forms it can
// choose with KdSimSetPortURLForm.
#pragma once

// PFNC pixel formats the camera produces.
#define KDSIM_PIXEL_MONO8 0x01080001u
#define KDSIM_PIXEL_MONO16 0x01100007u
#define KDSIM_PIXEL_RGB8 0x02180014u
#define KDSIM_PIXEL_BAYERRG8 0x01080009u
#define KDSIM_PIXEL_MONO12P 0x010C0047u
#define KDSIM_PIXEL_YCBCR422_8 0x0210003Bu
// The range and confidence parts of a multi-part frame.
#define KDSIM_PIXEL_COORD3D_C16 0x011000B8u
#define KDSIM_PIXEL_CONFIDENCE8 0x010800C6u

// Port register maps. Every module port (TL, interface, device, stream) has
// KDSIM_MODULE_SCRATCH_SIZE bytes of plain read/write memory at address 0. The remote device
// port has the camera registers below (32-bit little-endian unless noted; reads and writes may
// cover any byte range inside one block) and KDSIM_REMOTE_SCRATCH_SIZE bytes of plain memory
// at KDSIM_REMOTE_SCRATCH_BASE that survive closing the device. Any other address answers
// GC_ERR_INVALID_ADDRESS; an access must lie inside one block.
#define KDSIM_MODULE_SCRATCH_SIZE 0x1000u
#define KDSIM_REG_BLOCK_SIZE 0x200u
#define KDSIM_REG_DEVICE_VENDOR 0x0000u     // 32-byte text, read-only
#define KDSIM_REG_DEVICE_MODEL 0x0020u      // 32-byte text, read-only
#define KDSIM_REG_DEVICE_SERIAL 0x0040u     // 32-byte text, read-only
#define KDSIM_REG_DEVICE_VERSION 0x0060u    // 32-byte text, read-only
#define KDSIM_REG_DEVICE_USER_NAME 0x0080u  // 32-byte text, read/write (IFGetDeviceInfo 6)
#define KDSIM_REG_WIDTH 0x0100u             // 1..KDSIM_MAX_WIDTH, locked while grabbing
#define KDSIM_REG_HEIGHT 0x0104u            // 1..KDSIM_MAX_HEIGHT, locked while grabbing
#define KDSIM_REG_PIXEL_FORMAT 0x0108u      // one of KDSIM_PIXEL_..., locked while grabbing
#define KDSIM_REG_PAYLOAD_SIZE \
  0x010Cu                                    // read-only: KdSimPattern.h's ImageSize, or the
                                             // parts of a multi-part frame together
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
#define KDSIM_REG_OFFSET_X 0x0134u          // width + offset x <= KDSIM_MAX_WIDTH, locked
#define KDSIM_REG_OFFSET_Y 0x0138u          // height + offset y <= KDSIM_MAX_HEIGHT, locked
#define KDSIM_REG_ACQUISITION_MODE 0x013Cu  // 0 Continuous, 1 SingleFrame, 2 MultiFrame
#define KDSIM_ACQUISITION_CONTINUOUS 0u
#define KDSIM_ACQUISITION_SINGLE_FRAME 1u
#define KDSIM_ACQUISITION_MULTI_FRAME 2u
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
#define KDSIM_REG_ACQUISITION_FRAME_COUNT \
  0x0174u  // u32 1..65535: frames of a MultiFrame acquisition
// AcquisitionMode SingleFrame (MultiFrame) disarms the camera once 1 (AcquisitionFrameCount)
// frames started after AcquisitionStart, which arms it again for another such acquisition;
// changing the mode starts the count anew, and to SingleFrame or MultiFrame disarms the camera
// until AcquisitionStart. ExposureTime is the least frame period (also in trigger mode: a frame
// holds its buffer that long). Gain multiplies each sample of Mono8, Mono16, RGB8 and BayerRG8
// images (parts) by 10^(dB/20), rounded and saturating, except the frame ID in the first 8
// bytes; other formats are left as they are.
#define KDSIM_EVENT_COUNT 4u
// With ExposureEnd notified, every delivered frame first queues an EVENT_REMOTE_DEVICE event on
// its device's remote port: EVENT_DATA_ID the text "9001" (INFO_DATATYPE_STRING, with its NUL),
// EVENT_DATA_VALUE (INFO_DATATYPE_BUFFER) a GigE Vision style record, big-endian: u16 0, u16
// event ID 0x9001, u16 stream channel 0, u16 0, u64 block ID (the frame ID), u64 time stamp
// (the frame's), no further data. The camera description reads it through the port
// EventExposureEndPort (EventExposureEnd, EventExposureEndFrameID, EventExposureEndTimestamp).
#define KDSIM_EVENT_EXPOSURE_END 3u
#define KDSIM_EVENT_ID_EXPOSURE_END 0x9001u
#define KDSIM_EVENT_RECORD_SIZE 24u

// Chunk data (same block and rules). With chunk mode active each frame carries, after the
// image, the enabled chunks in the GigE Vision chunk layout: every chunk is its data followed
// by an 8-byte trailer, the chunk ID and the data length as big-endian 32-bit numbers; the
// image itself is the first chunk. Chunk values are little-endian: timestamp (u64, the
// buffer's timestamp), exposure time (IEEE float64, microseconds, the setting at frame start)
// and frame ID (u64, the buffer's frame ID). PayloadSize counts the trailers and chunks.
#define KDSIM_REG_CHUNK_MODE_ACTIVE 0x01C0u  // 0 off (the default), 1 on
#define KDSIM_REG_CHUNK_SELECTOR 0x01C4u     // 0 Timestamp, 1 ExposureTime, 2 FrameID
#define KDSIM_REG_CHUNK_ENABLE 0x01C8u       // of the selected chunk: 0 off, 1 on (the default)
#define KDSIM_CHUNK_COUNT 3u
#define KDSIM_CHUNK_ID_IMAGE 0x4B530001u
#define KDSIM_CHUNK_ID_TIMESTAMP 0x4B530002u
#define KDSIM_CHUNK_ID_EXPOSURE_TIME 0x4B530003u
#define KDSIM_CHUNK_ID_FRAME_ID 0x4B530004u
#define KDSIM_CHUNK_TRAILER_SIZE 8u
// Temperatures the registers report, in degrees Celsius.
#define KDSIM_TEMPERATURE_SENSOR_IDLE 32.0
#define KDSIM_TEMPERATURE_SENSOR_ACQUIRING 38.5
#define KDSIM_TEMPERATURE_MAINBOARD_IDLE 36.0
#define KDSIM_TEMPERATURE_MAINBOARD_ACQUIRING 41.0

// Multi-part frames: the components of the remote device port, in their own block (same rules
// as the camera registers). A frame is multi-part as soon as any component but the intensity
// image alone is enabled: then it carries one part per enabled component, in selector order,
// each at the frame's width and height (see README.md), and the payload size is their sum.
#define KDSIM_REG_COMPONENT_BASE 0x0800u
#define KDSIM_REG_COMPONENT_BLOCK_SIZE 0x10u
#define KDSIM_REG_COMPONENT_SELECTOR 0x0800u  // 0 Intensity, 1 Range, 2 Confidence
// ComponentEnable of the selected component: 0 or 1, locked while grabbing; the last enabled
// component cannot be switched off.
#define KDSIM_REG_COMPONENT_ENABLE 0x0804u
#define KDSIM_REG_COMPONENT_MASK 0x0808u  // read-only: bit k set while component k is enabled
#define KDSIM_COMPONENT_INTENSITY 0u      // the camera's pixel format, a 2D image
#define KDSIM_COMPONENT_RANGE 1u          // Coord3D_C16, a 3D image
#define KDSIM_COMPONENT_CONFIDENCE 2u     // Confidence8, a confidence map
#define KDSIM_COMPONENT_COUNT 3u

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

// GCGetPortURLInfo: every standard command (URL_INFO_...) on URL index 0 only. Schema and file
// versions (int32) describe the port's description whatever the form; the register address
// and size (uint64), scheme (int32, URL_SCHEME_...) and file name (text) follow the URL and
// answer GC_ERR_NOT_AVAILABLE when the URL names none (the size of a file URL is the file's).
// The SHA-1 hash answers GC_ERR_NOT_AVAILABLE.

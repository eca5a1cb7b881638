// A GenTL producer with one camera whose remote port describes a few features of every kind
// (fixtures/Camera.xml, by file URL) over a small register space. It has no data stream: it
// is there for kdga's feature commands, independent of the simulated camera's description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GenTL/GenTL.h>

// extern "C" keeps the plain function names, so that a lookup such as dlsym for "GCReadPort" finds
// them. The visibility attribute exports them even when the library is built with hidden symbols
// by default.
#define KDGA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Four separate objects have four different addresses, which is all the port functions need to
// tell the camera from the other modules. Opening allocates nothing, so the close functions have
// nothing to free.
char transportLayer, interfaceModule, device, remotePort;  // their addresses are the handles

// Width 640, Height 480, WidthMax 4096, PixelFormat Mono8, ExposureTime 5000, vendor text.
unsigned char registers[0x80];

// The four integers fill 0x00 to 0x0F, the double 0x10 to 0x17, and the text starts at 0x40.
// Values are copied in the byte order of the machine. Bytes outside these places are not touched,
// so a second call does not clear them.
void ResetRegisters() {
  // The order is the register order: width at 0x00, height at 0x04, the maximum width at 0x08 and
  // the pixel format at 0x0C.
  const std::uint32_t integers[] = {640, 480, 4096, 0x01080001};
  std::memcpy(registers, integers, sizeof integers);
  const double exposure = 5000.0;
  std::memcpy(registers + 0x10, &exposure, sizeof exposure);
  // Seven bytes: the six letters and the terminating zero.
  std::memcpy(registers + 0x40, "KdTest", 7);
}

// Serves the usual two calls of GenTL: with a null buffer it only reports the size needed, and
// with a buffer it copies the text as well. The size counts the terminating zero, so "CamDev"
// gives 7. The type is optional, as the ID functions have none to give.
std::int32_t Answer(const std::string& text, std::int32_t* type, void* buffer, std::size_t* size) {
  if (!size) return GenTL::GC_ERR_INVALID_PARAMETER;
  if (type) *type = GenTL::INFO_DATATYPE_STRING;
  if (buffer) {
    // Checked before the copy, so a text is never delivered in part.
    if (*size < text.size() + 1) return GenTL::GC_ERR_INVALID_PARAMETER;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  }
  *size = text.size() + 1;
  return GenTL::GC_ERR_SUCCESS;
}

// There is one interface and one device, so index 0 is the only valid one. This has to agree with
// the counts of 1 reported below.
std::int32_t AnswerId(const char* id, std::uint32_t index, char* buffer, std::size_t* size) {
  if (index != 0) return GenTL::GC_ERR_INVALID_INDEX;
  return Answer(id, nullptr, buffer, size);
}

}  // namespace

KDGA_EXPORT std::int32_t GCInitLib() {
  // Puts the known values in place before any port can be read; the tests count on them, such as
  // the width of 640.
  ResetRegisters();
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t GCCloseLib() {
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t GCGetInfo(std::int32_t command, std::int32_t* type, void* buffer,
                                   std::size_t* size) {
  if (command == 3) return Answer("1.5", type, buffer, size);  // version
  return Answer("KdgaDescribedTL", type, buffer, size);
}

KDGA_EXPORT std::int32_t TLOpen(void** handle) {
  *handle = &transportLayer;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t TLClose(void*) {
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t TLUpdateInterfaceList(void*, std::uint8_t* changed, std::uint64_t) {
  // Reports a change on every update, so a caller that reads the list only after a change still
  // finds the one interface. There is nothing to wait for, so the timeout is ignored.
  if (changed) *changed = 1;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t TLGetNumInterfaces(void*, std::uint32_t* count) {
  *count = 1;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t TLGetInterfaceID(void*, std::uint32_t index, char* buffer,
                                          std::size_t* size) {
  return AnswerId("CamIF", index, buffer, size);
}
// The ID and the command are ignored: every question about the interface gets the same text.
KDGA_EXPORT std::int32_t TLGetInterfaceInfo(void*, const char*, std::int32_t, std::int32_t* type,
                                            void* buffer, std::size_t* size) {
  return Answer("Described interface", type, buffer, size);
}
// The ID is not checked; any name opens the one interface there is.
KDGA_EXPORT std::int32_t TLOpenInterface(void*, const char*, void** handle) {
  *handle = &interfaceModule;
  return GenTL::GC_ERR_SUCCESS;
}

KDGA_EXPORT std::int32_t IFClose(void*) {
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t IFUpdateDeviceList(void*, std::uint8_t* changed, std::uint64_t) {
  if (changed) *changed = 1;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t IFGetNumDevices(void*, std::uint32_t* count) {
  *count = 1;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t IFGetDeviceID(void*, std::uint32_t index, char* buffer,
                                       std::size_t* size) {
  return AnswerId("CamDev", index, buffer, size);
}
KDGA_EXPORT std::int32_t IFGetDeviceInfo(void*, const char*, std::int32_t command,
                                         std::int32_t* type, void* buffer, std::size_t* size) {
  // The one question about the device that is answered with a number, so it cannot go through
  // Answer, which gives text.
  if (command == 5) {  // access status: read/write
    if (!buffer || !size || *size < 4) return GenTL::GC_ERR_INVALID_PARAMETER;
    if (type) *type = GenTL::INFO_DATATYPE_INT32;
    const std::int32_t status = 1;
    std::memcpy(buffer, &status, 4);
    *size = 4;
    return GenTL::GC_ERR_SUCCESS;
  }
  return Answer("Described camera", type, buffer, size);
}
KDGA_EXPORT std::int32_t IFOpenDevice(void*, const char*, std::int32_t, void** handle) {
  *handle = &device;
  return GenTL::GC_ERR_SUCCESS;
}

KDGA_EXPORT std::int32_t DevGetPort(void*, void** port) {
  *port = &remotePort;
  return GenTL::GC_ERR_SUCCESS;
}
// With no streams the camera cannot deliver images, which is what the test for kdga grab expects
// to be told.
KDGA_EXPORT std::int32_t DevGetNumDataStreams(void*, std::uint32_t* count) {
  *count = 0;
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t DevGetDataStreamID(void*, std::uint32_t, char*, std::size_t*) {
  // No index can be valid while the count is 0.
  return GenTL::GC_ERR_INVALID_INDEX;
}
KDGA_EXPORT std::int32_t DevClose(void*) {
  return GenTL::GC_ERR_SUCCESS;
}

// Only the remote port has a description; the others answer an empty URL.
KDGA_EXPORT std::int32_t GCGetPortURLInfo(void* port, std::uint32_t, std::int32_t,
                                          std::int32_t* type, void* buffer, std::size_t* size) {
  if (port != &remotePort) {
    // The size is the whole answer here: it is set to 0, and the buffer and the type are left
    // alone.
    if (!size) return GenTL::GC_ERR_INVALID_PARAMETER;
    *size = 0;
    return GenTL::GC_ERR_SUCCESS;
  }
  // A test may hand the camera another description.
  const char* path = std::getenv("KDGA_DESCRIBED_XML");
  return Answer(std::string("file://") + (path ? path : KDGA_CAMERA_XML), type, buffer, size);
}
KDGA_EXPORT std::int32_t GCGetPortURL(void* port, char* buffer, std::size_t* size) {
  // The older form of the same question has no index or type, so it asks for the first URL and
  // passes no place for the type.
  return GCGetPortURLInfo(port, 0, 0, nullptr, buffer, size);
}

KDGA_EXPORT std::int32_t GCReadPort(void* port, std::uint64_t address, void* buffer,
                                    std::size_t* size) {
  // The camera is the only module with registers, so the handles of the others are refused here
  // and in GCWritePort.
  if (port != &remotePort) return GenTL::GC_ERR_INVALID_HANDLE;
  if (!size || address + *size > sizeof registers) return GenTL::GC_ERR_INVALID_ADDRESS;
  std::memcpy(buffer, registers + address, *size);
  return GenTL::GC_ERR_SUCCESS;
}
KDGA_EXPORT std::int32_t GCWritePort(void* port, std::uint64_t address, const void* buffer,
                                     std::size_t* size) {
  if (port != &remotePort) return GenTL::GC_ERR_INVALID_HANDLE;
  if (!size || address + *size > sizeof registers) return GenTL::GC_ERR_INVALID_ADDRESS;
  // The bytes are stored as they come, with no check of limits or steps. A later read returns
  // them, which is how kdga set can show the value it wrote.
  std::memcpy(registers + address, buffer, *size);
  return GenTL::GC_ERR_SUCCESS;
}

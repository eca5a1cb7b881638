// A GenTL producer whose transport layer lists no interface: the tool's "no device" case.
// Built with KDGA_ONE_INTERFACE it lists one interface, EmptyIF, that has no device.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <GenTL/GenTL.h>

namespace {
// Only the addresses are used: no code here reads or writes the two chars. As two separate objects
// they give the transport layer and the interface distinct, non-null handles with nothing
// allocated, so TLClose and IFClose have nothing to release.
char transportLayer;  // their addresses are the handles
char interfaceModule;
#ifdef KDGA_ONE_INTERFACE
constexpr std::uint32_t kInterfaces = 1;
#else
constexpr std::uint32_t kInterfaces = 0;
#endif
}  // namespace

extern "C" {

// Default visibility keeps the symbol exported even in a build that hides symbols, and extern "C"
// leaves its name unmangled, so a loader can find it by name.
__attribute__((visibility("default"))) std::int32_t GCInitLib() {
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t GCCloseLib() {
  return GenTL::GC_ERR_SUCCESS;
}

__attribute__((visibility("default"))) std::int32_t GCGetInfo(std::int32_t command,
                                                              std::int32_t* type, void* buffer,
                                                              std::size_t* size) {
  if (command != 0 || size == nullptr) return GenTL::GC_ERR_INVALID_PARAMETER;  // only the ID
  static const char id[] = "EmptyTL";
  if (type) *type = 1;
  // A null buffer asks for the size alone, so a caller can allocate and call again. sizeof id
  // counts the terminating zero: 8 bytes for the seven letters of EmptyTL.
  if (buffer && *size >= sizeof id) std::memcpy(buffer, id, sizeof id);
  *size = sizeof id;
  return GenTL::GC_ERR_SUCCESS;
}

__attribute__((visibility("default"))) std::int32_t TLOpen(void** handle) {
  *handle = &transportLayer;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t TLClose(void*) {
  return GenTL::GC_ERR_SUCCESS;
}

__attribute__((visibility("default"))) std::int32_t TLUpdateInterfaceList(void*,
                                                                          std::uint8_t* changed,
                                                                          std::uint64_t) {
  // No state is kept between calls: with one interface each call reports a change, with none no
  // call does.
  if (changed) *changed = kInterfaces > 0 ? 1 : 0;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t TLGetNumInterfaces(void*,
                                                                       std::uint32_t* count) {
  *count = kInterfaces;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t TLGetInterfaceID(void*, std::uint32_t index,
                                                                     char* buffer,
                                                                     std::size_t* size) {
  static const char id[] = "EmptyIF";
  // The index is unsigned, so one comparison covers the range: with no interface every index is
  // refused, with one interface only 0 passes.
  if (index >= kInterfaces || size == nullptr) return GenTL::GC_ERR_INVALID_INDEX;
  if (buffer && *size >= sizeof id) std::memcpy(buffer, id, sizeof id);
  *size = sizeof id;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t TLOpenInterface(void*, const char*,
                                                                    void** handle) {
  *handle = &interfaceModule;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t IFClose(void*) {
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t IFUpdateDeviceList(void*, std::uint8_t* changed,
                                                                       std::uint64_t) {
  // Reports a change each time although IFGetNumDevices stays at 0, so a caller that lists again
  // after a change still finds nothing.
  if (changed) *changed = 1;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t IFGetNumDevices(void*, std::uint32_t* count) {
  *count = 0;
  return GenTL::GC_ERR_SUCCESS;
}
__attribute__((visibility("default"))) std::int32_t IFGetDeviceID(void*, std::uint32_t, char*,
                                                                  std::size_t*) {
  // With a device count of 0 no index can be valid, so the buffer and size are left unwritten.
  return GenTL::GC_ERR_INVALID_INDEX;
}

}  // extern "C"

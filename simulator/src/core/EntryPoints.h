// The standard entry points the producer exports, as an index for the call log.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kdsim {

#define KDSIM_ENTRY_POINTS(X) \
  X(GCInitLib)                \
  X(GCCloseLib)               \
  X(GCGetInfo)                \
  X(GCReadPort)               \
  X(GCWritePort)              \
  X(GCGetPortURL)             \
  X(GCGetPortURLInfo)         \
  X(GCRegisterEvent)          \
  X(GCUnregisterEvent)        \
  X(EventGetData)             \
  X(EventGetDataInfo)         \
  X(EventGetInfo)             \
  X(TLOpen)                   \
  X(TLClose)                  \
  X(TLGetNumInterfaces)       \
  X(TLGetInterfaceID)         \
  X(TLGetInterfaceInfo)       \
  X(TLOpenInterface)          \
  X(TLUpdateInterfaceList)    \
  X(IFClose)                  \
  X(IFGetNumDevices)          \
  X(IFGetDeviceID)            \
  X(IFUpdateDeviceList)       \
  X(IFGetDeviceInfo)          \
  X(IFOpenDevice)             \
  X(DevGetPort)               \
  X(DevGetNumDataStreams)     \
  X(DevGetDataStreamID)       \
  X(DevOpenDataStream)        \
  X(DevClose)                 \
  X(DSAllocAndAnnounceBuffer) \
  X(DSFlushQueue)             \
  X(DSStartAcquisition)       \
  X(DSStopAcquisition)        \
  X(DSGetInfo)                \
  X(DSClose)                  \
  X(DSRevokeBuffer)           \
  X(DSQueueBuffer)            \
  X(DSGetBufferInfo)          \
  X(DSGetNumBufferParts)      \
  X(DSGetBufferPartInfo)      \
  X(DSGetBufferChunkData)

enum class Ep : std::size_t {
#define KDSIM_ENUM_ENTRY(name) name,
  KDSIM_ENTRY_POINTS(KDSIM_ENUM_ENTRY)
#undef KDSIM_ENUM_ENTRY
      Count
};

constexpr std::size_t kEntryPointCount = static_cast<std::size_t>(Ep::Count);

const char* EntryPointName(Ep ep);
std::optional<Ep> FindEntryPoint(std::string_view name);

}  // namespace kdsim

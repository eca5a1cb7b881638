// The entry points behind CBuffer's parts, shared by its constructor and its part getters.
#pragma once

namespace KdGenericDeviceAccess::detail {

inline constexpr const char* kNumBufferPartsName = "DSGetNumBufferParts";
inline constexpr const char* kBufferPartInfoName = "DSGetBufferPartInfo";

}  // namespace KdGenericDeviceAccess::detail

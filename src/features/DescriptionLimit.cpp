#include "DescriptionLimit.h"

#include <stdexcept>

namespace KdGenericDeviceAccess::detail {

void RequireWithinDescriptionLimit(std::uint64_t bytes, const std::string& source) {
  if (WithinDescriptionLimit(bytes)) return;
  throw std::length_error(source + " " + std::to_string(bytes) + " bytes, more than the " +
                          std::to_string(kMaxDescriptionBytes) + " bytes (" +
                          std::to_string(kMaxDescriptionBytes / (1024 * 1024)) +
                          " MiB) a description may have");
}

}  // namespace KdGenericDeviceAccess::detail

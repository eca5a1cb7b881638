#include "camera/TextList.h"

namespace KdGenericDeviceAccess::detail {

std::string JoinFirst(const std::vector<std::string>& items, std::size_t shown) {
  std::string joined;
  for (std::size_t i = 0; i < items.size() && i < shown; ++i) {
    joined += (i == 0 ? "" : ", ") + items[i];
  }
  if (items.size() > shown) joined += " and " + std::to_string(items.size() - shown) + " more";
  return joined;
}

}  // namespace KdGenericDeviceAccess::detail

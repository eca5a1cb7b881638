// Lists in texts, bounded: a failure over thousands of producers or devices names a few.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace KdGenericDeviceAccess::detail {

// The items joined with ", ", at most `shown` of them, then "and M more".
std::string JoinFirst(const std::vector<std::string>& items, std::size_t shown = 10);

}  // namespace KdGenericDeviceAccess::detail
